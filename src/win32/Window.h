#pragma once

#include <windows.h>

#include <string>

namespace qvn::win32 {

// A window of a class of the program's own, whose messages go to onMessage.
// The window goes with the object at the latest.
class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Nullptr once the window is destroyed.
    HWND handle() const { return window_; }

protected:
    // Registers the class once (button-face background, the program's icon)
    // and creates the window at an outer place and size in pixels. Raises
    // when the system refuses.
    void create(const wchar_t* className, DWORD exStyle, const std::wstring& caption, DWORD style, const RECT& outer,
                HWND parentOrOwner, int id = 0);

    // The window's messages; what it leaves goes to DefWindowProcW.
    virtual LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
};

} // namespace qvn::win32
