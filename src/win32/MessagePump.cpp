/*
 * Feeds the thread's messages through one path, whether the main loop or a nested pump fetched
 * them. dispatch tries a focused push button first, then dialog navigation, and only then ordinary
 * translation and dispatch. The registered windows sit in one static list without a lock, so
 * everything here belongs on a single thread.
 */
#include "win32/MessagePump.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace qvn::win32 {

namespace {

std::vector<HWND>& dialogLikeWindows()
{
    static std::vector<HWND> windows;
    return windows;
}

bool isPushButton(HWND window)
{
    wchar_t className[16] = {};
    if (::GetClassNameW(window, className, 16) == 0 || ::_wcsicmp(className, L"Button") != 0)
        return false;
    const auto type = static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE)) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// Enter on a push button that has the focus presses it, as Space does: what
// users of Windows expect of the windows' buttons.
bool pressesFocusedButton(const MSG& message)
{
    // This test comes before IsDialogMessageW, which would otherwise handle Enter itself. Check
    // boxes are Button windows too and are left out by their type.
    if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN || !isPushButton(message.hwnd))
        return false;
    ::SendMessageW(message.hwnd, BM_CLICK, 0, 0);
    return true;
}

bool handledAsDialogKey(MSG& message)
{
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST)
        return false;
    std::vector<HWND>& windows = dialogLikeWindows();
    // Destroyed windows are dropped here, so a window does not have to unregister itself.
    std::erase_if(windows, [](HWND window) { return !::IsWindow(window); });
    const HWND root = ::GetAncestor(message.hwnd, GA_ROOT);
    return std::find(windows.begin(), windows.end(), root) != windows.end() && ::IsDialogMessageW(root, &message);
}

} // namespace

void handleKeysAsDialog(HWND window)
{
    dialogLikeWindows().push_back(window);
}

void dispatch(MSG& message)
{
    if (pressesFocusedButton(message) || handledAsDialogKey(message))
        return;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

void pumpWaitingMessages()
{
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        dispatch(message);
    }
}

int runMessageLoop()
{
    MSG message{};
    // Zero means quit and -1 failure; both end the loop.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0)
        dispatch(message);
    return static_cast<int>(message.wParam);
}

} // namespace qvn::win32
