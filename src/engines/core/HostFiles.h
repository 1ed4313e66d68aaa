#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Fd.h"

// The engine core's few file-system calls, one implementation per host system
// (HostFiles.cpp for Linux, windows/HostFiles.cpp for Windows). A folder is
// held open as an Fd, and files are named relative to an open folder, so a
// folder cannot be swapped for a link beneath a run. Failures return an
// invalid Fd, false or an errno value; the caller says what failed.
namespace qvn::engines::host {

enum class Kind { File, Folder, Link, Other };

struct Status {
    Kind kind = Kind::Other;
    std::int64_t size = 0;
    std::time_t modified = 0;
    unsigned mode = 0;             // permission bits (07777); 0666 or 0444 where the host has none
    std::uint64_t device = 0;      // with inode: the file's identity on the host
    std::uint64_t inode = 0;
};

// The core's texts (host paths, the names of files and entries) are UTF-8;
// the texts of the blocks and callback records are the system's 8-bit texts:
// UTF-8 on Linux, the ANSI code page on Windows.
std::string fromBlockText(std::string_view text);
std::string toBlockText(std::string_view text);
// Bytes that name a file without saying their encoding (a name listed by
// Linux, an entry's name stored without the UTF-8 flag) as text: as they
// are where the host takes any bytes, or they are valid UTF-8; else, on
// Windows, in the ANSI code page.
std::string textOfNameBytes(std::string bytes);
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

// Bytes from the system's random source; raises IoError when it has none.
void randomBytes(void* data, std::size_t size);

} // namespace qvn::engines::host
