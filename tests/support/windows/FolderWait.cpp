#include "support/windows/FolderWait.h"

#include <windows.h>

#include <stdexcept>

namespace qvn::test {

bool waitInFolder(const std::string& folder, const std::function<bool()>& condition, std::chrono::seconds bound)
{
    const HANDLE change = ::FindFirstChangeNotificationA(
        folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
    if (change == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot watch " + folder);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool held = false;
    // A notification missed between the check and the wait costs a second, never the result.
    while (!(held = condition()) && std::chrono::steady_clock::now() < deadline) {
        ::WaitForSingleObject(change, 1000);
        ::FindNextChangeNotification(change);
    }
    ::FindCloseChangeNotification(change);
    return held;
}

} // namespace qvn::test
