/*
 * Carries out file and folder operations with POSIX calls on path texts that use backslashes,
 * mapping each text to a host path before the system sees it. Operations that answer yes or no
 * leave the reason for a refusal in errno, while those that must produce a text throw. Deleting
 * and moving first look for share locks held by opens of this program, because the host by itself
 * would let an open file go. The current directory is state of the whole process, and
 * CurrentDirGuard brings it back at the end of a scope.
 */
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/Error.h"
#include "platform/File.h"
#include "platform/HostFiles.h"
#include "platform/PathComponents.h"
#include "platform/posix/ShareLocks.h"

namespace qvn::platform {

namespace {

// Follows symbolic links, so a dangling link counts as missing. A path text that maps to no host
// path gives false just like a failed stat.
bool statPath(std::string_view pathText, struct stat& status)
{
    const std::optional<std::string> host = hostPathOf(pathText);
    return host && ::stat(host->c_str(), &status) == 0;
}

// Returns false so that a caller can set the reason and fail in a single return expression.
bool refuseWith(int code)
{
    errno = code;
    return false;
}

// Whether an open of this program holds the regular file at a host path.
bool isInUse(const std::string& host)
{
    // The locks belong to an open file description, so this fresh descriptor holds none itself and
    // finds those of other opens, even ones in this same process. O_NONBLOCK keeps the open from
    // waiting when the path is a pipe without a writer, and O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // A missing file ends here as not in use, which lets renameFile go on to a target that does
    // not exist yet.
    if (fd < 0)
        return false;
    const bool held = detail::isHeldOpen(fd);
    ::close(fd);
    return held;
}

// The system refuses to delete or replace a read-only file or one that is
// open; the host would not. errno tells why when it refuses.
bool refusesRemoval(const std::string& host)
{
    // lstat looks at a link itself, which is not a regular file, so links are not refused and the
    // later unlink or rename acts on the link. A missing file is not refused either; the system
    // call that follows reports it.
    struct stat status {};
    if (::lstat(host.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // Only the owner's write bit decides: mode 0444 is refused with EACCES, while 0644 goes on to
    // the check for open files.
    if ((status.st_mode & S_IWUSR) == 0)
        errno = EACCES;
    else if (isInUse(host))
        errno = EBUSY;
    else
        return false;
    return true;
}

// The content, the permission bits (the read-only attribute with them) and
// the modification time.
void copyContent(File& source, File& target)
{
    std::vector<char> buffer(64 * 1024);
    // A count of zero marks the end of the source and ends the loop; an empty source leaves an
    // empty target.
    while (const std::size_t count = source.read(buffer.data(), buffer.size()))
        target.write(buffer.data(), count);
    struct stat status {};
    // status is captured by reference because fstat fills it only in the condition below, before
    // this runs. UTIME_OMIT leaves the access time alone.
    const auto keepTime = [&target, &status] {
        const struct timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
        return ::futimens(target.descriptor(), times) == 0;
    };
    // The order matters: fstat supplies the values for the two steps after it, and the time comes
    // after the copying because writing would move it again. The mask 0777 drops the set-user-ID,
    // set-group-ID and sticky bits.
    if (::fstat(source.descriptor(), &status) != 0 || ::fchmod(target.descriptor(), status.st_mode & 0777) != 0 ||
        !keepTime()) {
        // Kept before the message is built, since the calls that build it may change errno.
        const int code = errno;
        throw FileError("Cannot set the attributes of file \"" + target.pathText() + "\". " + systemErrorMessage(code),
                        code, target.pathText());
    }
    target.close();
}

} // namespace

// Whatever exists and is not a folder counts as a file, devices and pipes included. A link is
// judged by its target.
bool fileExists(std::string_view pathText)
{
    struct stat status {};
    return statPath(pathText, status) && !S_ISDIR(status.st_mode);
}

bool directoryExists(std::string_view pathText)
{
    struct stat status {};
    return statPath(pathText, status) && S_ISDIR(status.st_mode);
}

// The refusal check runs first and stops the expression, so its EACCES or EBUSY reaches the caller
// untouched by unlink.
bool deleteFile(std::string_view pathText)
{
    const std::optional<std::string> host = hostPathOf(pathText);
    if (!host)
        return refuseWith(ENOENT);
    return !refusesRemoval(*host) && ::unlink(host->c_str()) == 0;
}

// Makes one level only: a missing parent fails with ENOENT and an existing name with EEXIST. The
// umask is taken off the 0777.
bool createDir(std::string_view pathText)
{
    const std::optional<std::string> host = hostPathOf(pathText);
    if (!host)
        return refuseWith(ENOENT);
    return ::mkdir(host->c_str(), 0777) == 0;
}

// Succeeds only for an empty folder, as rmdir does.
bool removeDir(std::string_view pathText)
{
    const std::optional<std::string> host = hostPathOf(pathText);
    if (!host)
        return refuseWith(ENOENT);
    return ::rmdir(host->c_str()) == 0;
}

namespace {

// The host paths of a move, when both are mapped and an open file is not
// the one to move (errno set otherwise).
bool movableHostPaths(std::string_view from, std::string_view to, std::string& fromHost, std::string& toHost)
{
    const std::optional<std::string> fromMapped = hostPathOf(from);
    const std::optional<std::string> toMapped = hostPathOf(to);
    if (!fromMapped || !toMapped)
        return refuseWith(ENOENT);
    // Filled in before the check for open files, so the outputs may hold paths even when the
    // result is false. A caller must go by the result.
    fromHost = *fromMapped;
    toHost = *toMapped;
    // An open file cannot be moved.
    return !isInUse(fromHost) || refuseWith(EBUSY);
}

} // namespace

// Replaces an existing target in one step, so the name refers to either the old file or the new
// one. rename works within one file system only; across two it fails with EXDEV.
bool renameFile(std::string_view from, std::string_view to)
{
    std::string fromHost;
    std::string toHost;
    // A read-only or open file is not replaced either.
    return movableHostPaths(from, to, fromHost, toHost) && !refusesRemoval(toHost) &&
           ::rename(fromHost.c_str(), toHost.c_str()) == 0;
}

// Needs no refusesRemoval check on the target, unlike renameFile, because an existing target makes
// the move fail with EEXIST and stays as it is.
bool renameNoReplace(std::string_view from, std::string_view to)
{
    std::string fromHost;
    std::string toHost;
    if (!movableHostPaths(from, to, fromHost, toHost))
        return false;
    // The flag makes the test for an existing target and the rename one step, so no other process
    // can create the name in between.
    if (::renameat2(AT_FDCWD, fromHost.c_str(), AT_FDCWD, toHost.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these two codes mean that the flag or the call is not supported. Another code, such as
    // EEXIST, is the real answer and must not lead to the fallback.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link claims the name atomically.
    if (::link(fromHost.c_str(), toHost.c_str()) != 0)
        return false;
    ::unlink(fromHost.c_str());
    return true;
}

// Makes changes to the folder's entries durable, such as a new or renamed file. Syncing a file's
// content does not ensure that its name survives a crash.
bool syncFolder(std::string_view pathText)
{
    const std::optional<std::string> host = hostPathOf(pathText);
    if (!host)
        return refuseWith(ENOENT);
    const host::Fd folder = host::openFolder(*host);
    if (!folder.valid())
        return false;
    const int code = host::sync(folder);
    // The helper hands back the code, so it is put into errno for callers that read the reason
    // there; success sets it to 0.
    errno = code;
    return code == 0;
}

// Fails, for example, when the current directory has been deleted, and then throws InOutError with
// the system's code.
std::string getCurrentDir()
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error)
        throw InOutError("Cannot get the current directory. " + error.message(), error.value());
    return pathTextOf(current.string());
}

// Changes the directory for all threads, and with it the meaning of relative host paths.
bool setCurrentDir(std::string_view pathText)
{
    const std::optional<std::string> host = hostPathOf(pathText);
    if (!host)
        return refuseWith(ENOENT);
    return ::chdir(host->c_str()) == 0;
}

struct CurrentDirGuard::Saved {
    host::Fd folder; // open for the way back, even after a rename
};

CurrentDirGuard::CurrentDirGuard()
{
    host::Fd folder = host::openFolder(".");
    // If the folder cannot be opened, saved_ stays empty and the destructor leaves the directory
    // alone.
    if (folder.valid())
        saved_ = std::make_unique<Saved>(Saved{std::move(folder)});
}

CurrentDirGuard::~CurrentDirGuard()
{
    // Nothing to report from a destructor: a folder that can no longer be
    // entered leaves the current directory where the scope left it.
    if (saved_) {
        [[maybe_unused]] const int entered = ::fchdir(saved_->folder.get());
    }
}

// Works with exceptions inside and turns a FileError into errno and false at the outer catch.
// Exceptions of other types pass through to the caller.
bool copyFile(std::string_view from, std::string_view to, bool failIfExists)
{
    try {
        // The source comes first, so that a missing or locked source fails before the target is
        // created or emptied.
        File source = File::open(from, Access::Read, Share::DenyWrite);
        // Opened outside the inner try: if this open fails, for instance because the target exists
        // and failIfExists is set, the cleanup does not run and the existing file is not deleted.
        File target = File::open(to, Access::Write, Share::Exclusive,
                                 failIfExists ? Disposition::CreateNew : Disposition::CreateAlways);
        try {
            copyContent(source, target);
        } catch (const FileError&) {
            // A half-made copy is worth nothing: close and remove it.
            { const File released = std::move(target); }
            if (const std::optional<std::string> host = hostPathOf(to))
                ::unlink(host->c_str());
            // The original code travels in the exception, so it does not matter if the cleanup
            // changed errno.
            throw;
        }
        return true;
    } catch (const FileError& error) {
        errno = error.systemCode();
        return false;
    }
}

// Gives an existing file a second name by a hard link and returns that name as a path text. The
// link goes into the file's own folder, since hard links cannot cross file systems.
std::string createTempLink(std::string_view fileText, std::string_view prefix)
{
    const std::string text = expandPathText(fileText);
    const std::string host = requireHostPath(text, "Cannot open file");
    // Keeps the separator: "Z:\a\b.txt" gives "Z:\a\". The host folder is cut the same way, so
    // that one generated name fits both forms.
    const std::string folderText = text.substr(0, text.rfind('\\') + 1);
    const std::string folderHost = host.substr(0, host.rfind('/') + 1);
    constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Only a name that is already taken leads to another attempt; other link errors throw at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6] = {};
        if (!host::randomBytes(random, sizeof random))
            break;
        std::string name(prefix);
        // The remainder picks one of 36 characters: byte 200 gives 200 % 36 = 20, the letter u.
        // The slight favour for the first four letters does no harm, as link itself refuses a
        // duplicate.
        for (const unsigned char byte : random)
            name += letters[byte % letters.size()];
        name += ".tmp";
        if (::link(host.c_str(), (folderHost + name).c_str()) == 0)
            return folderText + name;
        if (errno != EEXIST) {
            const int code = errno;
            throw FileError("Cannot create file \"" + folderText + name + "\". " + systemErrorMessage(code), code,
                            folderText + name);
        }
    }
    // Reached when no random bytes could be had or when all 100 names were taken; errno still
    // holds the reason of that last failure.
    const int code = errno;
    throw FileError("Cannot create a second name for \"" + text + "\". " + systemErrorMessage(code), code, text);
}

// Throws ENAMETOOLONG before anything is created. Lengths are counted in bytes of the host path,
// so a character outside ASCII counts more than once in UTF-8.
void checkNewFileName(std::string_view pathText)
{
    const std::string host = requireHostPath(pathText, "Cannot create file");
    const auto slash = host.rfind('/');
    // For "/a/b.txt" the last slash is at 2, so the folder is "/a" and the name has 8 - 3 = 5
    // bytes. For "/x" the slash is at 0 and the folder must stay "/" instead of becoming empty.
    const std::string folder = slash == std::string::npos || slash == 0 ? "/" : host.substr(0, slash);
    const std::size_t nameLength = host.size() - (slash == std::string::npos ? 0 : slash + 1);
    // Gives -1 when the folder does not exist or sets no limit; NAME_MAX then stands in.
    const long longestName = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t nameLimit = longestName > 0 ? static_cast<std::size_t>(longestName) : NAME_MAX;
    // PATH_MAX includes the terminating zero, so a path of exactly that many bytes is already too
    // long.
    if (nameLength > nameLimit || host.size() >= PATH_MAX)
        throw FileError("Cannot create file \"" + std::string(pathText) + "\". " + systemErrorMessage(ENAMETOOLONG),
                        ENAMETOOLONG, std::string(pathText));
}

bool sameFile(std::string_view first, std::string_view second)
{
    struct stat a {};
    struct stat b {};
    // An inode number is unique only within its device, so both must match. Two hard links, or a
    // link and its target, count as the same file; a missing path makes the answer false.
    return statPath(first, a) && statPath(second, b) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Takes TMPDIR if it names an existing folder, otherwise /tmp, and ends the text with a backslash
// so that a name can be appended directly. The result is empty when neither folder exists.
std::string tempDirectory()
{
    const char* fromEnvironment = std::getenv("TMPDIR");
    for (const char* candidate : {fromEnvironment, "/tmp"}) {
        std::error_code error;
        // The null test must come first, because an unset TMPDIR puts a null pointer into the
        // list.
        if (candidate == nullptr || *candidate == '\0' || !std::filesystem::is_directory(candidate, error))
            continue;
        std::string text = pathTextOf(candidate);
        if (text.back() != '\\')
            text += '\\';
        return text;
    }
    return {};
}

// Creates an empty file and closes it again, which reserves the name; the caller opens it by the
// returned path text.
std::string createTempFile(std::string_view folderText, std::string_view prefix)
{
    constexpr std::string_view suffix = ".tmp";
    // mkostemps needs exactly these six X characters right before the suffix and replaces them.
    const std::string name = std::string(prefix) + "XXXXXX" + std::string(suffix);
    std::string folder = expandPathText(folderText);
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    const std::string host = requireHostPath(folder + name, "Cannot create file");

    // The call writes the chosen name into its argument, so it needs a writable copy with a
    // terminating zero.
    std::vector<char> hostTemplate(host.begin(), host.end());
    hostTemplate.push_back('\0');
    // The suffix length, 4 here, tells where the X characters end. The file is created
    // exclusively, so two callers cannot get the same one.
    const int fd = ::mkostemps(hostTemplate.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        throw FileError("Cannot create file \"" + folder + name + "\". " + systemErrorMessage(code), code, folder + name);
    }
    ::close(fd);
    const std::string created(hostTemplate.data());
    // Only the last component comes from the host path; the folder keeps the caller's form. A host
    // result "/tmp/abQ1w2E3.tmp" adds "abQ1w2E3.tmp" to the folder text.
    return folder + created.substr(created.rfind('/') + 1);
}

// Returns a host path with forward slashes, not a path text. The link in /proc names the running
// program's file whatever the current directory is; a failure to read it throws.
std::string executableDirectory()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

} // namespace qvn::platform
