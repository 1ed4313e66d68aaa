/*
 * Keeps an open file as a C run-time descriptor but does the work through Win32 calls on the
 * handle beneath it. File::open turns its enums into Win32 flags, opens a handle and wraps it in a
 * descriptor; the other methods get the handle back from fd_ through handleOf. On a failed system
 * call they set errno from the last Win32 error and then call fail with a short text.
 * File::identity and fileIdentityOf share identityOfHandle, so a result taken from an open file
 * can be compared with one taken from a path.
 */
#include "platform/File.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/HostSystem.h"
#include "platform/windows/Win32Error.h"

namespace qvn::platform {

namespace {

DWORD desiredAccess(Access access)
{
    // ReadWrite leaves the switch and shares the final return, so a value outside the enum also
    // asks for both rights.
    switch (access) {
    case Access::Read:
        return GENERIC_READ;
    case Access::Write:
        return GENERIC_WRITE;
    case Access::ReadWrite:
        break;
    }
    return GENERIC_READ | GENERIC_WRITE;
}

// The share modes are the system's own. Deleting is never shared: an open
// file cannot be deleted or replaced.
DWORD shareMode(Share share)
{
    // The enum names what others are denied, the flags name what they are allowed: DenyWrite
    // therefore becomes FILE_SHARE_READ.
    switch (share) {
    case Share::Exclusive:
        return 0;
    case Share::DenyWrite:
        return FILE_SHARE_READ;
    case Share::DenyRead:
        return FILE_SHARE_WRITE;
    case Share::DenyNone:
        break;
    }
    return FILE_SHARE_READ | FILE_SHARE_WRITE;
}

DWORD creation(Disposition disposition)
{
    // CREATE_ALWAYS empties a file that exists, CREATE_NEW fails on one, and OPEN_ALWAYS opens it
    // with its content or creates it when missing.
    switch (disposition) {
    case Disposition::OpenExisting:
        return OPEN_EXISTING;
    case Disposition::CreateAlways:
        return CREATE_ALWAYS;
    case Disposition::CreateNew:
        return CREATE_NEW;
    case Disposition::OpenAlways:
        break;
    }
    return OPEN_ALWAYS;
}

// Whether the system refuses a change to a file because it is read-only. The
// system checks this itself, except for a privileged user under Wine, whom
// the host lets write anything: the check here keeps the rule for everyone.
bool refusesChange(const std::string& host, Access access, Disposition disposition)
{
    // CreateAlways counts as a change even with read access, because it empties the file.
    // CreateNew needs no mention: it fails on an existing name anyway.
    const bool changes = access != Access::Read || disposition == Disposition::CreateAlways;
    const DWORD attributes = ::GetFileAttributesA(host.c_str());
    // A missing file yields INVALID_FILE_ATTRIBUTES and is not refused, so creating it can go on.
    // Folders pass too, and the open that follows decides about them.
    return changes && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0
        && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The handle still belongs to the descriptor, so callers must not close it.
HANDLE handleOf(int fd)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

std::int64_t ticksOf(LARGE_INTEGER time)
{
    return time.QuadPart;
}

// Two queries are needed because BY_HANDLE_FILE_INFORMATION has no change time. If either fails
// there is no identity at all, never a half-filled one.
std::optional<FileIdentity> identityOfHandle(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information{};
    FILE_BASIC_INFO times{};
    if (!::GetFileInformationByHandle(handle, &information) ||
        !::GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times))
        return std::nullopt;
    // The high halves are widened to 64 bits before the shift, or their bits would be lost. High 1
    // and low 5 give 0x100000005.
    return FileIdentity{information.dwVolumeSerialNumber,
                        (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow,
                        static_cast<std::int64_t>((std::uint64_t{information.nFileSizeHigh} << 32) |
                                                  information.nFileSizeLow),
                        ticksOf(times.LastWriteTime), ticksOf(times.ChangeTime)};
}

} // namespace

File File::open(std::string_view pathText, Access access, Share share, Disposition disposition)
{
    const bool creating = disposition == Disposition::CreateAlways || disposition == Disposition::CreateNew;
    const std::string_view verb = creating ? "Cannot create file" : "Cannot open file";
    const std::string host = requireHostPath(pathText, verb);
    // This has to come before CreateFileA, since CREATE_ALWAYS empties the file as part of opening
    // it.
    if (refusesChange(host, access, disposition))
        detail::openFailed(verb, pathText, EACCES);

    const HANDLE handle = ::CreateFileA(host.c_str(), desiredAccess(access), shareMode(share), nullptr,
                                        creation(disposition), FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // The error is read before directoryExists runs, because the system calls made there can
        // replace the last error.
        int code = detail::lastErrnoOf({host});
        // The system refuses a folder as it refuses a file it may not open.
        if (code == EACCES && directoryExists(pathText))
            code = EISDIR;
        detail::openFailed(verb, pathText, code);
    }
    // On success the descriptor owns the handle, and closing the descriptor closes both.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | (access == Access::Read ? _O_RDONLY : 0));
    // Ownership has not passed when this fails, so the handle must be closed here or it would
    // leak.
    if (fd < 0) {
        ::CloseHandle(handle);
        detail::openFailed(verb, pathText, EMFILE);
    }
    return File(fd, std::string(pathText));
}

// Loops until the buffer is full or the file ends, so a result below size means the end was
// reached. A size of 0 returns 0 without a system call.
std::size_t File::read(void* buffer, std::size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB. A request for 2.5 GiB
        // becomes 1, 1 and 0.5 GiB when each call is filled.
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size - done, 1U << 30));
        DWORD count = 0;
        if (!::ReadFile(handleOf(fd_), bytes + done, wanted, &count, nullptr)) {
            errno = detail::lastErrno();
            fail("Cannot read file");
        }
        // A successful read of zero bytes is the end of the file; without the break the loop would
        // not finish.
        if (count == 0)
            break;
        done += count;
    }
    return done;
}

// Returns once the whole buffer has been handed to the system, going on after a partial write. A
// failure midway leaves the earlier bytes in the file and the position behind them.
void File::write(const void* buffer, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size - done, 1U << 30));
        DWORD count = 0;
        if (!::WriteFile(handleOf(fd_), bytes + done, wanted, &count, nullptr)) {
            errno = detail::lastErrno();
            fail("Cannot write file");
        }
        done += count;
    }
}

// Returns the new position counted from the start of the file. The offset may be negative for
// Current and End, but a target before the start fails. Seeking past the end does not lengthen the
// file by itself.
std::int64_t File::seek(std::int64_t offset, SeekFrom from)
{
    const DWORD method = from == SeekFrom::Begin ? FILE_BEGIN : from == SeekFrom::Current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    if (!::SetFilePointerEx(handleOf(fd_), distance, &position, method)) {
        errno = detail::lastErrno();
        fail("Cannot seek in file");
    }
    return position.QuadPart;
}

std::int64_t File::size()
{
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handleOf(fd_), &size)) {
        errno = detail::lastErrno();
        fail("Cannot get the size of file");
    }
    return size.QuadPart;
}

FileIdentity File::identity()
{
    const std::optional<FileIdentity> identity = identityOfHandle(handleOf(fd_));
    // The dereference below relies on fail not returning.
    if (!identity) {
        errno = detail::lastErrno();
        fail("Cannot read the state of file");
    }
    return *identity;
}

std::optional<FileIdentity> fileIdentityOf(std::string_view pathText)
{
    const std::optional<std::string> host = hostPathOf(pathText);
    if (!host)
        return std::nullopt;
    // Access 0 asks for metadata only, so it does not clash with the share mode of another opener.
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileA open a folder.
    const HANDLE file = ::CreateFileA(host->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const std::optional<FileIdentity> identity = identityOfHandle(file);
    ::CloseHandle(file);
    return identity;
}

void File::truncate(std::int64_t size)
{
    // The end moves; the file position stays where it was.
    const std::int64_t current = position();
    // SetEndOfFile cuts or extends at the current position, so the position must first go to the
    // new end.
    seek(size);
    if (!::SetEndOfFile(handleOf(fd_))) {
        // errno is taken before seeking back, whose system call can replace the last error; seek
        // writes errno only when it fails itself.
        errno = detail::lastErrno();
        seek(current);
        fail("Cannot truncate file");
    }
    // The old position may now lie past the end. After cutting to 40 from position 100, the next
    // read starts at 100 and returns 0.
    seek(current);
}

// FlushFileBuffers needs a handle with write access, so a file opened with Access::Read fails
// here.
void File::sync()
{
    if (!::FlushFileBuffers(handleOf(fd_))) {
        errno = detail::lastErrno();
        fail("Cannot flush file");
    }
}

void File::writeBehind(std::int64_t, std::int64_t, std::int64_t, std::int64_t)
{
    // The system has no ranged write-behind; sync() does all the work.
}

} // namespace qvn::platform
