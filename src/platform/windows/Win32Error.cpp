/*
 * Turns Win32 error codes into errno values and message texts. errnoOfWin32 is the one table;
 * lastErrno feeds it the thread's last error, and lastErrnoOf refines that answer with the paths
 * involved. These readers have to run before another system call replaces the last error.
 */
#include "platform/windows/Win32Error.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform/Error.h"

namespace qvn {

std::string systemErrorMessage(int systemCode)
{
    return std::strerror(systemCode);
}

} // namespace qvn

namespace qvn::platform::detail {

int errnoOfWin32(unsigned long win32Code)
{
    switch (win32Code) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    // A drive without a medium is reported like a path that is not there.
    case ERROR_NOT_READY:
    case ERROR_MOD_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    default:
        return EIO;
    }
}

int lastErrno()
{
    return errnoOfWin32(::GetLastError());
}

int lastErrnoOf(std::initializer_list<std::string_view> hostPaths)
{
    // The code is fetched first, before other work can disturb it. MAX_PATH, 260, counts the
    // terminating null, so a path of 260 characters is already too long and 259 still fits.
    const int code = lastErrno();
    if (code == ENOENT)
        for (const std::string_view path : hostPaths)
            if (path.size() >= MAX_PATH)
                return ENAMETOOLONG;
    return code;
}

std::string win32Message(unsigned long win32Code)
{
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in text, hence the
    // cast of a pointer to a pointer; LocalFree releases it once copied. IGNORE_INSERTS leaves
    // placeholders such as %1 as they are, because no arguments are passed.
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, win32Code,
        0, reinterpret_cast<char*>(&text), 0, nullptr);
    // A code the system has no text for still gives a message, such as "system error 12345".
    std::string message = length > 0 ? std::string(text, length) : "system error " + std::to_string(win32Code);
    if (text != nullptr)
        ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

} // namespace qvn::platform::detail
