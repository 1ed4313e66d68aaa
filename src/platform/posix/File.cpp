/*
 * Opens, reads, writes and identifies files through POSIX descriptors. File::open maps the path
 * text to a host path, opens it, checks for refusals, claims the share markers and only then
 * empties a CreateAlways file, so an open refused by these checks leaves the old content alone.
 * Reads and writes repeat the system call until the request is met, or for a read until the file
 * ends. File::identity and fileIdentityOf build their result the same way, so an open file can be
 * compared with what a path names now.
 */
#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/HostSystem.h"
#include "platform/posix/ShareLocks.h"

namespace qvn::platform {

namespace {

int openFlags(Access access, Disposition disposition)
{
    // A writer opens for reading too: the share markers are shared locks,
    // which only a descriptor open for reading may take.
    int flags = O_CLOEXEC | O_NOCTTY | (access == Access::Read ? O_RDONLY : O_RDWR);
    switch (disposition) {
    case Disposition::OpenExisting:
        break;
    case Disposition::CreateNew:
        // With O_EXCL the check for an existing file and the creation are one step: if the name is
        // taken, the open fails with EEXIST.
        flags |= O_CREAT | O_EXCL;
        break;
    case Disposition::CreateAlways: // truncated only once the share check passed
    case Disposition::OpenAlways:
        flags |= O_CREAT;
        break;
    }
    return flags;
}

// Refusals the system would make that the host does not: a folder is no file,
// and a file without its owner's write bit is read-only even for root.
int refusal(int fd, Access access, Disposition disposition)
{
    // Asking the descriptor and not the path judges the file really opened, even if the path has
    // since been given to another.
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return errno;
    if (S_ISDIR(status.st_mode))
        return EISDIR;
    const bool changes = access != Access::Read || disposition == Disposition::CreateAlways;
    if (changes && (status.st_mode & S_IWUSR) == 0)
        return EACCES;
    return 0;
}

// Device and inode tell which file it is, size and times whether it changed. The times become
// single nanosecond counts: 2 s and 5 ns give 2000000005.
FileIdentity identityOf(const struct stat& status)
{
    const auto nanoseconds = [](const timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
    };
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino), status.st_size,
            nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

} // namespace

File File::open(std::string_view pathText, Access access, Share share, Disposition disposition)
{
    const bool creating = disposition == Disposition::CreateAlways || disposition == Disposition::CreateNew;
    const std::string_view verb = creating ? "Cannot create file" : "Cannot open file";
    const std::string host = requireHostPath(pathText, verb);

    const int fd = ::open(host.c_str(), openFlags(access, disposition), 0666);
    if (fd < 0)
        detail::openFailed(verb, pathText, errno);
    File file(fd, std::string(pathText));
    if (const int code = refusal(fd, access, disposition); code != 0)
        detail::openFailed(verb, pathText, code);
    if (!detail::claimShareMarkers(fd, access, share))
        detail::openFailed(verb, pathText, errno);
    if (disposition == Disposition::CreateAlways && ::ftruncate(fd, 0) != 0)
        detail::openFailed(verb, pathText, errno);
    return file;
}

std::size_t File::read(void* buffer, std::size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = ::read(fd_, bytes + done, size - done);
        // A signal came before any byte was read; the call is simply repeated.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            fail("Cannot read file");
        // The file has ended, so the result is shorter than asked: with 30 bytes left, a request
        // for 100 returns 30.
        if (count == 0)
            break;
        done += static_cast<std::size_t>(count);
    }
    return done;
}

void File::write(const void* buffer, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = ::write(fd_, bytes + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            fail("Cannot write file");
        // The system may take only part of the data: after 4 of 10 bytes the next call starts at
        // byte 4 with 6 to go.
        done += static_cast<std::size_t>(count);
    }
}

std::int64_t File::seek(std::int64_t offset, SeekFrom from)
{
    // The offset may be negative from Current or End: -10 from the end of a 100-byte file gives
    // position 90.
    const int whence = from == SeekFrom::Begin ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    const off_t position = ::lseek(fd_, offset, whence);
    if (position < 0)
        fail("Cannot seek in file");
    return position;
}

std::int64_t File::size()
{
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        fail("Cannot get the size of file");
    return status.st_size;
}

FileIdentity File::identity()
{
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        fail("Cannot read the state of file");
    return identityOf(status);
}

std::optional<FileIdentity> fileIdentityOf(std::string_view pathText)
{
    const std::optional<std::string> host = hostPathOf(pathText);
    struct stat status {};
    // A path without a host path and a failing stat both give nullopt, with no error raised. The
    // test of host comes first because stat dereferences it.
    if (!host || ::stat(host->c_str(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

// The file position does not move, so a write after shrinking the file below it leaves a gap that
// reads as zeros.
void File::truncate(std::int64_t size)
{
    if (::ftruncate(fd_, size) != 0)
        fail("Cannot truncate file");
}

void File::sync()
{
    if (::fsync(fd_) != 0)
        fail("Cannot flush file");
}

// Starts the writing of one range without waiting for it to finish, then waits until the settled
// range is written. Results are ignored, and sync_file_range does not write the file's metadata,
// so this does not replace sync.
void File::writeBehind(std::int64_t start, std::int64_t length, std::int64_t settledStart,
                       std::int64_t settledLength)
{
    ::sync_file_range(fd_, start, length, SYNC_FILE_RANGE_WRITE);
    // For sync_file_range a length of 0 means up to the end of the file, so without this test an
    // empty settled range would wait for everything from settledStart on.
    if (settledLength > 0)
        ::sync_file_range(fd_, settledStart, settledLength,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
}

} // namespace qvn::platform
