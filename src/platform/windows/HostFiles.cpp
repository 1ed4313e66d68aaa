// The low-level file layer on Windows. A folder is held open as a
// descriptor of the C run-time over a folder handle that shares neither
// renaming nor deleting, so the folder stays where it is while the run names
// files below it by its path. Host paths and names are UTF-8 here, and every
// call goes through the system's wide-character API: a name outside the
// ANSI code page is listed, read and written as it is.
#include "platform/HostFiles.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cerrno>

#include "platform/windows/Win32Error.h"

namespace qvn::platform::host {

namespace {

// For opens that should get in nobody's way: others may still read, write, rename or delete.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Seconds between 1601-01-01 (FILETIME) and 1970-01-01 (time_t).
constexpr std::int64_t kEpochDifference = 11644473600;

// A text from one code page into another through UTF-16; unmappable
// characters become the target's default character.
std::wstring wideOf(std::string_view text, UINT codePage)
{
    // The conversion calls treat a length of 0 as an error, so an empty text is answered here.
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // The first call only measures, the second fills. With an explicit size the input needs no
    // closing zero, and none is counted in the result.
    const int length = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string narrowOf(std::wstring_view wide, UINT codePage)
{
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    // The same two steps as in wideOf: measure with a null buffer, then fill a text of just that
    // length.
    const int length = ::WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

// A UTF-8 host path as the wide-character calls take it.
std::wstring w(const std::string& hostPath)
{
    return wideOf(hostPath, CP_UTF8);
}

HANDLE handleOf(int fd)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// errno from the last Win32 error, returned; -1 for the callers that return it.
int failWithLastError()
{
    // Call this straight after the failed call, before another one replaces the last error.
    errno = detail::lastErrno();
    return -1;
}

// Takes over the handle in every case: it ends up in the descriptor or is closed. Callers can pass
// the result of CreateFileW unchecked, and on failure get an Fd that is not valid, with errno set.
Fd adopt(HANDLE handle, int flags)
{
    if (handle == INVALID_HANDLE_VALUE) {
        failWithLastError();
        return Fd();
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        errno = EMFILE;
    }
    return Fd(fd);
}

std::time_t timeOf(const FILETIME& time)
{
    // The high half is widened to 64 bits before the shift so that its bits are kept.
    const std::int64_t ticks = static_cast<std::int64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
    // FILETIME counts units of 100 nanoseconds, 10,000,000 to the second; fractions of a second
    // are dropped. 116444736000000000 ticks are 11644473600 seconds, which gives time 0.
    return static_cast<std::time_t>(ticks / 10000000 - kEpochDifference);
}

FILETIME fileTimeOf(std::time_t when)
{
    // Adding the difference before the cast keeps times shortly before 1970 positive: -1 becomes
    // 11644473599 seconds.
    const std::uint64_t ticks = static_cast<std::uint64_t>(when + kEpochDifference) * 10000000;
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

std::optional<Status> statusOfHandle(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        failWithLastError();
        return std::nullopt;
    }
    Status status;
    const DWORD attributes = info.dwFileAttributes;
    // The link test must come first: a link to a folder also carries the directory attribute and
    // would otherwise pass for a real folder.
    status.kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? Kind::Link
        : (attributes & FILE_ATTRIBUTE_DIRECTORY)            ? Kind::Folder
        : (attributes & FILE_ATTRIBUTE_DEVICE)               ? Kind::Other
                                                             : Kind::File;
    if (status.kind == Kind::File)
        status.size = static_cast<std::int64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    status.modified = timeOf(info.ftLastWriteTime);
    const unsigned all = status.kind == Kind::Folder ? 0777 : 0666;
    // The mode is derived from the read-only attribute alone. A file gets 0666, or 0444 when
    // read-only; a folder gets 0777 or 0555.
    status.mode = (attributes & FILE_ATTRIBUTE_READONLY) ? all & 0555 : all;
    status.device = info.dwVolumeSerialNumber;
    // Volume number and file index together identify the file, whichever of its names was used to
    // open it.
    status.inode = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return status;
}

// The path a folder descriptor stands for, without the system's long-path
// prefix; empty with errno set when the system cannot tell it.
std::string pathOf(const Fd& folder)
{
    wchar_t path[MAX_PATH * 4] = {};
    // The path is asked from the handle on each call, so it is where the folder is now, not the
    // text it was opened with.
    const DWORD length = ::GetFinalPathNameByHandleW(handleOf(folder.get()), path, MAX_PATH * 4, FILE_NAME_NORMALIZED);
    if (length == 0) {
        failWithLastError();
        return {};
    }
    // A buffer that is too small makes the call return the size it needs, so the array then holds
    // no usable path.
    if (length >= MAX_PATH * 4) {
        errno = ENAMETOOLONG;
        return {};
    }
    std::string text = narrowOf(std::wstring_view(path, length), CP_UTF8);
    // The network form is tested first because the shorter prefix matches it too.
    // "\\?\UNC\server\share" becomes "\\server\share", and "\\?\C:\data" becomes "C:\data".
    if (text.starts_with("\\\\?\\UNC\\"))
        return "\\\\" + text.substr(8);
    if (text.starts_with("\\\\?\\"))
        return text.substr(4);
    return text;
}

// A name below an open folder; nullopt with errno set when the system cannot
// tell the folder's path (never a path on some other folder).
std::optional<std::string> pathAt(const Fd& folder, const std::string& name)
{
    const std::string base = pathOf(folder);
    // Joining a name to an empty base would give a path from the root of the current drive, so
    // this stops with the errno left by pathOf.
    if (base.empty())
        return std::nullopt;
    return joinPath(base, name);
}

// The offset of one synchronous read or write.
OVERLAPPED overlappedAt(std::int64_t offset)
{
    OVERLAPPED at{};
    // The offset is split into two 32-bit halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

// What one call reads or writes at most; the callers loop for the rest.
DWORD oneCall(std::size_t size)
{
    return static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30));
}

// Returns the error number instead of setting errno. The argument must be the result of the call
// just made, since the last error is read here.
int zeroOrLastErrno(BOOL ok)
{
    return ok ? 0 : detail::lastErrno();
}

} // namespace

std::string fromSystemText(std::string_view text)
{
    return narrowOf(wideOf(text, CP_ACP), CP_UTF8);
}

// Going to the ANSI code page can lose characters, so the result does not always convert back to
// the same text.
std::string toSystemText(std::string_view text)
{
    return narrowOf(wideOf(text, CP_UTF8), CP_ACP);
}

// Counts UTF-16 units, the measure Windows uses for its length limits. A character of four UTF-8
// bytes counts as 2.
std::size_t hostLength(std::string_view text)
{
    return wideOf(text, CP_UTF8).size();
}

std::pair<std::string, std::string> splitPath(const std::string& hostPath)
{
    const auto separator = hostPath.find_last_of("\\/");
    // A bare name lies in the current folder, which is returned as ".".
    if (separator == std::string::npos)
        return {".", hostPath};
    // A drive's root keeps its separator: "C:\".
    const bool root = separator == 0 || (separator == 2 && hostPath[1] == ':');
    // "C:\a\b" gives "C:\a" and "b", while "C:\a" gives "C:\" and "a". Without its separator "C:"
    // would mean the current folder of that drive.
    return {hostPath.substr(0, root ? separator + 1 : separator), hostPath.substr(separator + 1)};
}

std::string joinPath(const std::string& hostFolder, const std::string& name)
{
    // A root such as "C:\" already ends in a separator, and a second one is not added.
    if (hostFolder.ends_with('\\') || hostFolder.ends_with('/'))
        return hostFolder + name;
    return hostFolder + "\\" + name;
}

bool takesNameAsIs(std::string_view name)
{
    // A dot or blank at the end is dropped by Windows, so such a name would land under another
    // one.
    return !name.empty() && !name.ends_with('.') && !name.ends_with(' ') &&
           name.find_first_of("\\/:*?\"<>|") == std::string_view::npos;
}

Fd openFile(const std::string& hostPath, bool followLink)
{
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of its target, which lets the check
    // below see that it is a link.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    Fd file = adopt(::CreateFileW(w(hostPath).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr),
                    _O_RDONLY);
    if (file.valid() && !followLink) {
        // The status comes from the open handle, not from the path, so it describes the object
        // that was opened even if the name has since been given to another.
        const std::optional<Status> status = statusOf(file);
        if (!status || status->kind != Kind::File) {
            errno = status && status->kind == Kind::Link ? ELOOP : EACCES;
            return Fd();
        }
    }
    return file;
}

Fd openFolder(const std::string& hostPath)
{
    // FILE_FLAG_BACKUP_SEMANTICS is required to open a folder. A link at the end of the path is
    // followed here, unlike in openFolderAt.
    return adopt(::CreateFileW(w(hostPath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                 _O_RDONLY);
}

// Goes one level down and refuses a link, so a walk through a tree is not led out of it. errno is
// ELOOP for a link and ENOTDIR for another kind of object.
Fd openFolderAt(const Fd& folder, const std::string& name)
{
    const std::optional<std::string> path = pathAt(folder, name);
    if (!path)
        return Fd();
    Fd opened = adopt(::CreateFileW(w(*path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
                      _O_RDONLY);
    if (!opened.valid())
        return opened;
    // The open succeeds for files and links as well, so the kind has to be checked afterwards.
    const std::optional<Status> status = statusOf(opened);
    if (!status || status->kind != Kind::Folder) {
        errno = status && status->kind == Kind::Link ? ELOOP : ENOTDIR;
        return Fd();
    }
    return opened;
}

int makeFolderAt(const Fd& folder, const std::string& name)
{
    const std::optional<std::string> path = pathAt(folder, name);
    // Without a path errno still holds the reason from pathAt, and that becomes the result.
    return path ? zeroOrLastErrno(::CreateDirectoryW(w(*path).c_str(), nullptr)) : errno;
}

Fd createFileAt(const Fd& folder, const std::string& name, unsigned mode)
{
    const std::optional<std::string> path = pathAt(folder, name);
    if (!path)
        return Fd();
    // One write bit for anybody is enough: 0644 gives a normal file, 0444 a read-only one. The
    // attribute binds later opens; the handle returned here can still write.
    const DWORD attributes = (mode & 0222) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    // CREATE_NEW fails if the name is taken, even by a link. While the file is open, others may
    // read it but not write or delete it.
    return adopt(::CreateFileW(w(*path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               CREATE_NEW, attributes | FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
                 _O_RDWR);
}

int removeFileAt(const Fd& folder, const std::string& name)
{
    const std::optional<std::string> path = pathAt(folder, name);
    // DeleteFileW removes no folders and refuses a read-only file, which setMode can make writable
    // first.
    return path ? zeroOrLastErrno(::DeleteFileW(w(*path).c_str())) : errno;
}

int renameAt(const Fd& fromFolder, const std::string& from, const Fd& toFolder, const std::string& to)
{
    const std::optional<std::string> source = pathAt(fromFolder, from);
    // The target is looked up only if the source was found, so errno keeps the reason of the first
    // failure.
    const std::optional<std::string> target = source ? pathAt(toFolder, to) : std::nullopt;
    if (!target)
        return errno;
    return zeroOrLastErrno(
        ::MoveFileExW(w(*source).c_str(), w(*target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

std::optional<Status> statusAt(const Fd& folder, const std::string& name)
{
    const std::optional<std::string> path = pathAt(folder, name);
    // Does not follow a link: the status is that of the link itself.
    return path ? statusOf(*path, false) : std::nullopt;
}

std::optional<Status> statusOf(const std::string& hostPath, bool followLink)
{
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    // Access 0 is enough to query metadata and works on a file that others hold without sharing.
    // The backup flag lets the same call open folders.
    const HANDLE handle = ::CreateFileW(w(hostPath).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        failWithLastError();
        return std::nullopt;
    }
    std::optional<Status> status = statusOfHandle(handle);
    ::CloseHandle(handle);
    return status;
}

std::optional<Status> statusOf(const Fd& file)
{
    return statusOfHandle(handleOf(file.get()));
}

// Returns the names without "." and "..", in the order the system gives them. An empty folder
// gives an empty list, a failure nullopt with errno set.
std::optional<std::vector<std::string>> listFolder(const std::string& hostPath)
{
    WIN32_FIND_DATAW found{};
    // FindExInfoBasic leaves out the short 8.3 names, which are not used here.
    const HANDLE search = ::FindFirstFileExW(w(joinPath(hostPath, "*")).c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        failWithLastError();
        return std::nullopt;
    }
    std::vector<std::string> names;
    // The first entry has already arrived with the opening call, so the body runs before the next
    // one is fetched.
    do {
        std::string name = narrowOf(found.cFileName, CP_UTF8);
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    } while (::FindNextFileW(search, &found));
    // Read before FindClose, which could replace it.
    const DWORD ended = ::GetLastError();
    ::FindClose(search);
    // Only ERROR_NO_MORE_FILES means the listing is complete. With another error the names
    // gathered so far are dropped, so a partial list is not taken for a full one.
    if (ended != ERROR_NO_MORE_FILES) {
        errno = detail::errnoOfWin32(ended);
        return std::nullopt;
    }
    return names;
}

int truncate(const Fd& file, std::int64_t size)
{
    // _chsize_s returns 0 or an errno value, the convention used here. A longer size fills the new
    // part with zeros.
    return ::_chsize_s(file.get(), size);
}

int setMode(const Fd& file, unsigned mode)
{
    FILE_BASIC_INFO info{};
    const HANDLE handle = handleOf(file.get());
    // The current values are read first, so that writing the structure back keeps the times and
    // the other attributes.
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info))
        return detail::lastErrno();
    // Only the owner's write bit counts: 0644 clears the read-only attribute, 0444 sets it.
    info.FileAttributes = (mode & 0200) ? (info.FileAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY})
                                        : (info.FileAttributes | FILE_ATTRIBUTE_READONLY);
    // In this structure 0 means that the attributes stay unchanged. A file whose sole attribute
    // was read-only would therefore keep it; FILE_ATTRIBUTE_NORMAL makes the clearing take effect.
    if (info.FileAttributes == 0)
        info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return zeroOrLastErrno(::SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info));
}

int setModified(const Fd& file, std::time_t when)
{
    const FILETIME time = fileTimeOf(when);
    // The null arguments leave the creation and access times alone.
    return zeroOrLastErrno(::SetFileTime(handleOf(file.get()), nullptr, nullptr, &time));
}

int setModified(const std::string& hostPath, std::time_t when)
{
    // Asks only for the right to change attributes, not for write access to the data, and works on
    // folders too. A link is followed to its target.
    const HANDLE handle = ::CreateFileW(w(hostPath).c_str(), FILE_WRITE_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return detail::lastErrno();
    const FILETIME time = fileTimeOf(when);
    // The result is taken before CloseHandle, which could change the last error.
    const int rc = zeroOrLastErrno(::SetFileTime(handle, nullptr, nullptr, &time));
    ::CloseHandle(handle);
    return rc;
}

int sync(const Fd& fileOrFolder)
{
    // The system flushes no folder handle opened for reading: a rename is
    // made durable by MOVEFILE_WRITE_THROUGH instead.
    const std::optional<Status> status = statusOf(fileOrFolder);
    // If the status cannot be read, the flush below is still tried and reports its own error.
    if (status && status->kind == Kind::Folder)
        return 0;
    return zeroOrLastErrno(::FlushFileBuffers(handleOf(fileOrFolder.get())));
}

// Reads at the given offset and may return fewer bytes than asked: 0 at the end of the file, -1
// with errno set on failure. On a synchronous handle the call also moves the file position.
std::int64_t readAt(int fd, void* buffer, std::size_t size, std::int64_t offset)
{
    OVERLAPPED at = overlappedAt(offset);
    DWORD count = 0;
    // With an OVERLAPPED structure, reading at or past the end is reported as the error
    // ERROR_HANDLE_EOF, not as a success with zero bytes, so it is turned into 0 here.
    if (!::ReadFile(handleOf(fd), buffer, oneCall(size), &count, &at))
        return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : failWithLastError();
    return count;
}

// May write less than size, since one call is capped at 1 GiB; the caller must go on from offset
// plus the result.
std::int64_t writeAt(int fd, const void* buffer, std::size_t size, std::int64_t offset)
{
    OVERLAPPED at = overlappedAt(offset);
    DWORD count = 0;
    if (!::WriteFile(handleOf(fd), buffer, oneCall(size), &count, &at))
        return failWithLastError();
    return count;
}

int close(int fd)
{
    // Returns the error number itself, not the -1 of _close.
    return ::_close(fd) == 0 ? 0 : errno;
}

bool randomBytes(void* data, std::size_t size)
{
    // The null algorithm handle is allowed only together with the flag for the system's preferred
    // generator.
    if (BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, static_cast<PUCHAR>(data), static_cast<ULONG>(size),
                                         BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return true;
    // BCryptGenRandom returns its status and does not set the last error, so a fixed errno is
    // given.
    errno = EIO;
    return false;
}

} // namespace qvn::platform::host
