/*
 * Wraps POSIX file calls for code that works with host paths and open descriptors. Failures come
 * back as values: an invalid Fd, an empty optional or an errno code with 0 for success, while
 * readAt and writeAt pass on the system's own result. The calls that take a folder descriptor
 * resolve the name against that open folder, so they keep working on it even when its path is
 * renamed meanwhile.
 */
#include "platform/HostFiles.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvn::platform::host {

namespace {

// The file type goes into kind and is masked out of mode, which keeps the permission, set-ID and
// sticky bits. The modification time is cut to whole seconds.
Status statusFrom(const struct stat& st)
{
    Status status;
    status.kind = S_ISREG(st.st_mode) ? Kind::File
        : S_ISDIR(st.st_mode)         ? Kind::Folder
        : S_ISLNK(st.st_mode)         ? Kind::Link
                                      : Kind::Other;
    status.size = st.st_size;
    status.modified = st.st_mtim.tv_sec;
    status.mode = st.st_mode & 07777;
    status.device = st.st_dev;
    status.inode = st.st_ino;
    return status;
}

// Must wrap the system call directly, so that no other call can change errno before it is read
// here.
int zeroOrErrno(int rc)
{
    return rc == 0 ? 0 : errno;
}

} // namespace

// Host text needs no conversion here: the bytes pass through unchanged in both directions.
std::string fromSystemText(std::string_view text)
{
    return std::string(text);
}

std::string toSystemText(std::string_view text)
{
    return std::string(text);
}

std::size_t hostLength(std::string_view text)
{
    return text.size();
}

// "/a/b" gives "/a" and "b", "/b" gives "/" and "b", and a bare "b" gives "." and "b". A trailing
// slash leaves the name empty.
std::pair<std::string, std::string> splitPath(const std::string& hostPath)
{
    auto slash = hostPath.rfind('/');
    if (slash == std::string::npos)
        return {".", hostPath};
    return {slash == 0 ? "/" : hostPath.substr(0, slash), hostPath.substr(slash + 1)};
}

std::string joinPath(const std::string& hostFolder, const std::string& name)
{
    return hostFolder + "/" + name;
}

bool takesNameAsIs(std::string_view)
{
    return true;
}

// Without followLink a symbolic link as the last component makes the open fail; links among the
// folders before it are still followed.
Fd openFile(const std::string& hostPath, bool followLink)
{
    return Fd(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)));
}

// O_DIRECTORY makes the open fail for anything but a folder. A link to a folder is accepted,
// unlike in openFolderAt.
Fd openFolder(const std::string& hostPath)
{
    return Fd(::open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Refuses a link in the last component, so a walk that opens one name at a time stays within the
// real tree.
Fd openFolderAt(const Fd& folder, const std::string& name)
{
    return Fd(::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

int makeFolderAt(const Fd& folder, const std::string& name)
{
    return zeroOrErrno(::mkdirat(folder.get(), name.c_str(), 0777));
}

// O_EXCL makes an existing name fail, even a dangling link, so success means that this call
// created the file. The umask still reduces mode.
Fd createFileAt(const Fd& folder, const std::string& name, unsigned mode)
{
    return Fd(::openat(folder.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
}

// With flags 0 a folder is refused, not removed.
int removeFileAt(const Fd& folder, const std::string& name)
{
    return zeroOrErrno(::unlinkat(folder.get(), name.c_str(), 0));
}

// An existing target file is replaced in one step.
int renameAt(const Fd& fromFolder, const std::string& from, const Fd& toFolder, const std::string& to)
{
    return zeroOrErrno(::renameat(fromFolder.get(), from.c_str(), toFolder.get(), to.c_str()));
}

// Describes a link itself instead of its target.
std::optional<Status> statusAt(const Fd& folder, const std::string& name)
{
    struct stat st{};
    if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return statusFrom(st);
}

std::optional<Status> statusOf(const std::string& hostPath, bool followLink)
{
    struct stat st{};
    if ((followLink ? ::stat(hostPath.c_str(), &st) : ::lstat(hostPath.c_str(), &st)) != 0)
        return std::nullopt;
    return statusFrom(st);
}

std::optional<Status> statusOf(const Fd& file)
{
    struct stat st{};
    if (::fstat(file.get(), &st) != 0)
        return std::nullopt;
    return statusFrom(st);
}

// An empty optional means the folder could not be opened; an empty folder gives an empty vector.
// The names come in the system's order, unsorted.
std::optional<std::vector<std::string>> listFolder(const std::string& hostPath)
{
    DIR* dir = ::opendir(hostPath.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<std::string> names;
    while (dirent* d = ::readdir(dir)) {
        std::string name = d->d_name;
        // These two entries lead back to the folder itself and its parent, so a recursive caller
        // would never finish.
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    ::closedir(dir);
    return names;
}

int truncate(const Fd& file, std::int64_t size)
{
    return zeroOrErrno(::ftruncate(file.get(), size));
}

int setMode(const Fd& file, unsigned mode)
{
    return zeroOrErrno(::fchmod(file.get(), mode));
}

int setModified(const Fd& file, std::time_t when)
{
    struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    // Changes the modification time alone; UTIME_OMIT keeps the access time.
    return zeroOrErrno(::futimens(file.get(), times));
}

int setModified(const std::string& hostPath, std::time_t when)
{
    struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    // Flags 0 follow a link, so the target's time is set.
    return zeroOrErrno(::utimensat(AT_FDCWD, hostPath.c_str(), times, 0));
}

int sync(const Fd& fileOrFolder)
{
    return zeroOrErrno(::fsync(fileOrFolder.get()));
}

// Leaves the descriptor's file position alone. May return fewer bytes than asked, 0 at the end of
// the file, or -1 with errno set.
std::int64_t readAt(int fd, void* buffer, std::size_t size, std::int64_t offset)
{
    return ::pread(fd, buffer, size, offset);
}

std::int64_t writeAt(int fd, const void* buffer, std::size_t size, std::int64_t offset)
{
    return ::pwrite(fd, buffer, size, offset);
}

int close(int fd)
{
    return zeroOrErrno(::close(fd));
}

// Repeats until the whole buffer is filled, since one call may deliver only part. On false the
// buffer may be partly filled and errno tells why; a size of 0 succeeds at once.
bool randomBytes(void* data, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::getrandom(bytes + done, size - done, 0);
        // A signal arrived before any bytes were delivered; done is unchanged, so the same range
        // is asked for again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace qvn::platform::host
