#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The low-level file layer under the platform's own files and the engine
// core: host paths (UTF-8), descriptors of the C run-time, errno values. One
// implementation per host system (posix/HostFiles.cpp, windows/HostFiles.cpp).
// A folder is held open as an Fd, and files are named relative to an open
// folder, so a folder cannot be swapped for a link beneath a run. Failures
// return an invalid Fd, false or an errno value; the caller says what failed.
namespace qvn::platform::host {

// An open host file descriptor, closed when the object goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) noexcept : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();

    int get() const noexcept { return fd_; }
    bool valid() const noexcept { return fd_ >= 0; }
    int release() noexcept;

private:
    int fd_ = -1;
};

enum class Kind { File, Folder, Link, Other };

struct Status {
    Kind kind = Kind::Other;
    std::int64_t size = 0;
    std::time_t modified = 0;
    unsigned mode = 0;             // permission bits (07777); 0666 or 0444 where the host has none
    std::uint64_t device = 0;      // with inode: the file's identity on the host
    std::uint64_t inode = 0;
};

// Host paths and names here are UTF-8; the system's 8-bit texts (the narrow
// calls' paths, the texts of the engines' blocks) are UTF-8 on Linux and the
// ANSI code page on Windows.
std::string fromSystemText(std::string_view text);
std::string toSystemText(std::string_view text);
// The length of a name or path as the host counts it against its limits:
// bytes on Linux, UTF-16 units on Windows.
std::size_t hostLength(std::string_view text);

// The folder and the last name of a host path ("." for a bare name).
std::pair<std::string, std::string> splitPath(const std::string& hostPath);
// A name below a host folder.
std::string joinPath(const std::string& hostFolder, const std::string& name);
// Whether the host stores a file under exactly this name (one part of a
// path): Windows takes a backslash as a separator and a colon as a stream,
// drops trailing dots and spaces, and refuses a few other characters.
bool takesNameAsIs(std::string_view name);

Fd openFile(const std::string& hostPath, bool followLink); // for reading; errno set on failure
Fd openFolder(const std::string& hostPath);
Fd openFolderAt(const Fd& folder, const std::string& name);  // never through a link
int makeFolderAt(const Fd& folder, const std::string& name); // 0, or errno (EEXIST when present)
// A new file, exclusively created, never through a link; mode before the umask.
Fd createFileAt(const Fd& folder, const std::string& name, unsigned mode);
int removeFileAt(const Fd& folder, const std::string& name);
// Renames replacing the target (a link is replaced, never followed); 0 or errno.
int renameAt(const Fd& fromFolder, const std::string& from, const Fd& toFolder, const std::string& to);

std::optional<Status> statusAt(const Fd& folder, const std::string& name); // links not followed
std::optional<Status> statusOf(const std::string& hostPath, bool followLink);
std::optional<Status> statusOf(const Fd& file);

// Every name in a folder but "." and ".."; nullopt with errno set when it cannot be listed.
std::optional<std::vector<std::string>> listFolder(const std::string& hostPath);

int truncate(const Fd& file, std::int64_t size);  // 0 or errno
int setMode(const Fd& file, unsigned mode);       // 0 or errno; only read-only counts where the host has no modes
int setModified(const Fd& file, std::time_t when); // 0 or errno
int setModified(const std::string& hostPath, std::time_t when);
int sync(const Fd& fileOrFolder);                 // 0 or errno; a folder is synced where the host can

// One read or write at an offset: the count, or -1 with errno set. Every
// read and write of the core names its offset; none relies on the file's
// position, which Windows moves and Linux does not.
std::int64_t readAt(int fd, void* buffer, std::size_t size, std::int64_t offset);
std::int64_t writeAt(int fd, const void* buffer, std::size_t size, std::int64_t offset);
int close(int fd); // 0 or errno

// Fills data from the system's random source; false with errno set when it has none.
bool randomBytes(void* data, std::size_t size);

} // namespace qvn::platform::host
