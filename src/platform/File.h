#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvn::platform {

enum class Access { Read, Write, ReadWrite };

// What other openers of the same file may do while this one is open, as the
// Windows share modes: "no sharing", "deny write", "deny read", "deny none".
// Emulated with advisory locks, so every process of this program honours them.
enum class Share { Exclusive, DenyWrite, DenyRead, DenyNone };

enum class Disposition {
    OpenExisting, // the file must exist
    CreateAlways, // create, or truncate an existing file
    CreateNew,    // create; an existing file is an error
    OpenAlways,   // open, creating it when missing
};

enum class SeekFrom { Begin, Current, End };

// What tells one state of a file from another: which file it is (its device
// and number) and its size and times of last change. Two equal identities:
// the same file, unchanged in between as far as its times tell.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t number = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0; // in the system's own units
    std::int64_t changed = 0;  // the change of data or attributes
    bool operator==(const FileIdentity&) const = default;
};

// An open file: released on every path (RAII), move-only. Every failure
// raises FileError with the system's message and the file's path text.
class File {
public:
    // Raises FileError "Cannot open file "<text>". <reason>" (or "Cannot
    // create file ..." for CreateAlways and CreateNew), the reason of a share
    // conflict being "The process cannot access the file because it is being
    // used by another process." (system code EBUSY). Writers open the host
    // file for reading too; a read-only file (no owner write bit) refuses
    // writers and CreateAlways with EACCES; a folder refuses every open with
    // EISDIR.
    static File open(std::string_view pathText, Access access, Share share,
                     Disposition disposition = Disposition::OpenExisting);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Reads up to size bytes; fewer only at the end of the file.
    std::size_t read(void* buffer, std::size_t size);
    void write(const void* buffer, std::size_t size);
    std::int64_t seek(std::int64_t offset, SeekFrom from = SeekFrom::Begin);
    std::int64_t position();
    std::int64_t size();
    void truncate(std::int64_t size);
    void sync(); // flush to the disk (fsync)
    // Starts writing a range of the file to the disk without waiting, and
    // waits until an earlier range is on it: a long stream of writes keeps its
    // dirty data bounded and leaves little for the final sync. Advisory: a
    // system that cannot do it just leaves the work to sync().
    void writeBehind(std::int64_t start, std::int64_t length, std::int64_t settledStart, std::int64_t settledLength);
    void close();
    FileIdentity identity();

    bool isOpen() const noexcept { return fd_ >= 0; }
    int descriptor() const noexcept { return fd_; }
    const std::string& pathText() const noexcept { return pathText_; }

private:
    File(int fd, std::string pathText) noexcept;
    [[noreturn]] void fail(std::string_view what) const;

    int fd_ = -1;
    std::string pathText_;
};

// The identity of the file a path text names now; nullopt when there is none.
std::optional<FileIdentity> fileIdentityOf(std::string_view pathText);

} // namespace qvn::platform
