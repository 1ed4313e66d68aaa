/*
 * Ties a system window to a C++ object. Creation stores the object's address in the window's user
 * data and then installs the shared static procedure, which finds the object there and calls its
 * virtual onMessage. Whichever side goes first cuts the tie: the destructor clears the address
 * before it destroys the window, and WM_NCDESTROY clears both the address and the object's handle.
 * Messages sent during CreateWindowExW, such as WM_CREATE, come before the tie and never reach
 * onMessage.
 */
#include "win32/Window.h"

#include <exception>

#include "platform/Error.h"
#include "win32/WideText.h"

namespace qvn::win32 {

namespace {

constexpr int ProgramIcon = 1; // the icon resource of the executable

void registerClassOnce(const wchar_t* className)
{
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // A second registration of the same name would fail, so a class that exists is left as it is.
    if (::GetClassInfoExW(instance, className, &existing))
        return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = ::DefWindowProcW; // replaced by each window's own as it is made
    windowClass.hInstance = instance;
    windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(ProgramIcon));
    windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    // A system colour stands in for a brush as its index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = className;
    if (::RegisterClassExW(&windowClass) == 0)
        throw Error("The window class " + narrow(className) + " could not be registered.");
}

} // namespace

Window::~Window()
{
    // The derived part of the object is already destroyed here, so the messages DestroyWindow
    // sends must not find it. The handle is null when the window went first.
    if (window_ != nullptr) {
        // The object is going: the last messages go to the default procedure.
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
}

void Window::create(const wchar_t* className, DWORD exStyle, const std::wstring& caption, DWORD style,
                    const RECT& outer, HWND parentOrOwner, int id)
{
    registerClassOnce(className);
    // The address is stored before the procedure is swapped, so the procedure finds its object
    // from its first message on. Setup that needs the window belongs after create, not in a
    // WM_CREATE case.
    window_ = ::CreateWindowExW(exStyle, className, caption.c_str(), style, outer.left, outer.top,
                                outer.right - outer.left, outer.bottom - outer.top, parentOrOwner,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
                                nullptr);
    if (window_ == nullptr)
        throw Error("The window " + narrow(caption) + " could not be made (Windows error " +
                    std::to_string(::GetLastError()) + ").");
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Window::procedure));
}

LRESULT Window::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK Window::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // No object is tied to the window any more: the default procedure takes the message.
    if (self == nullptr)
        return ::DefWindowProcW(window, message, wParam, lParam);
    // The last message a window gets. onMessage does not see it, so a derived class has to clean
    // up at an earlier one, such as WM_DESTROY.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // From here handle() gives null, and the destructor won't destroy the window a second
        // time.
        self->window_ = nullptr;
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    try {
        return self->onMessage(message, wParam, lParam);
    } catch (const std::exception& error) {
        // Commands run inside the default exception handler; anything else
        // that fails in a window is told here, since no exception may cross
        // the system's frames.
        ::MessageBoxW(window, wide(error.what()).c_str(), nullptr, MB_OK | MB_ICONERROR);
        // The failed message counts as handled and does not go on to the default procedure.
        return 0;
    }
}

} // namespace qvn::win32
