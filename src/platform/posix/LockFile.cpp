// The lock file on Linux: an open-file-description lock on the whole file,
// which the system drops when the descriptor closes, at the latest when the
// process ends.
#include "platform/LockFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/HostSystem.h"

namespace qvn::platform {

namespace {

constexpr int Attempts = 10;

bool lockWhole(int fd)
{
    struct flock record {};
    record.l_type = F_WRLCK;
    record.l_whence = SEEK_SET;
    record.l_start = 0;
    record.l_len = 0; // to the end, however long
    record.l_pid = 0; // required by open-file-description locks
    return ::fcntl(fd, F_OFD_SETLK, &record) == 0;
}

// Whether the path still names the file open on fd: a holder removes its
// file before it lets go of the lock, so a lock won on a file that is no
// longer there was won on nothing.
bool stillNamed(int fd, const std::string& hostPath)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(hostPath.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

} // namespace

std::optional<LockFile> LockFile::tryTake(std::string_view pathText)
{
    constexpr std::string_view verb = "Cannot create file";
    const std::string host = requireHostPath(pathText, verb);
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0666);
        if (fd < 0)
            detail::openFailed(verb, pathText, errno);
        if (!lockWhole(fd)) {
            const int code = errno;
            ::close(fd);
            if (code == EAGAIN || code == EACCES)
                return std::nullopt;
            detail::openFailed(verb, pathText, code);
        }
        if (stillNamed(fd, host))
            return LockFile(fd, host);
        ::close(fd);
    }
    // The file kept changing under the attempts: others are taking it.
    return std::nullopt;
}

void LockFile::release() noexcept
{
    if (fd_ < 0)
        return;
    // Removed while still locked, so that nobody takes a lock on a file
    // that is about to go.
    ::unlink(hostPath_.c_str());
    ::close(std::exchange(fd_, -1));
}

} // namespace qvn::platform
