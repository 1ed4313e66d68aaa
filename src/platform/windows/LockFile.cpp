// The lock file on Windows: a handle that shares nothing, so no other open
// succeeds while it is held, and that deletes the file when it closes, at
// the latest when the process ends.
#include "platform/LockFile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/HostSystem.h"
#include "platform/windows/Win32Error.h"

namespace qvn::platform {

std::optional<LockFile> LockFile::tryTake(std::string_view pathText)
{
    constexpr std::string_view verb = "Cannot create file";
    const std::string host = requireHostPath(pathText, verb);
    const HANDLE handle = ::CreateFileA(host.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Held: shared with nobody; or just released, its deletion pending.
        if (error == ERROR_SHARING_VIOLATION ||
            (error == ERROR_ACCESS_DENIED && ::GetFileAttributesA(host.c_str()) != INVALID_FILE_ATTRIBUTES))
            return std::nullopt;
        detail::openFailed(verb, pathText, detail::errnoOfWin32(error));
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        detail::openFailed(verb, pathText, EMFILE);
    }
    return LockFile(fd, host);
}

void LockFile::release() noexcept
{
    // Closing the last handle deletes the file.
    if (fd_ >= 0)
        ::_close(std::exchange(fd_, -1));
}

} // namespace qvn::platform
