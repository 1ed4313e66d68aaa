/*
 * Converts sizes designed for 96 dpi into pixels of the screen in use, and makes fonts and child
 * controls from them. The dpi is read once and kept, so everything scales by one factor for the
 * whole run; outerSizeFor alone takes its sizes as pixels already.
 */
#include "win32/Layout.h"

#include "platform/Error.h"

namespace qvn::win32 {

namespace {

constexpr int DesignedDpi = 96;

int systemDpi()
{
    static const int dpi = [] {
        const HDC screen = ::GetDC(nullptr);
        const int found = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
        return found > 0 ? found : DesignedDpi;
    }();
    return dpi;
}

} // namespace

// MulDiv rounds to the nearest pixel: at 120 dpi, 13 gives 16 (16.25) and 10 gives 13 (12.5).
int scaled(int designed)
{
    return ::MulDiv(designed, systemDpi(), DesignedDpi);
}

SIZE outerSizeFor(int clientWidth, int clientHeight, DWORD style, DWORD exStyle)
{
    RECT rect{0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// The negative height asks for the height of the characters, not of the whole line cell.
FormFont::FormFont(int pixelHeight, bool bold)
    : font_(::CreateFontW(-scaled(pixelHeight), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                          DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif"))
{
}

FormFont::~FormFont()
{
    if (font_ != nullptr)
        ::DeleteObject(font_);
}

// The control uses the font without owning it, so the font must outlive the control.
HWND createControl(const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle, HWND parent,
                   int id, const RECT& designed, HFONT font)
{
    const RECT place = scaledRect(designed);
    const HWND control = ::CreateWindowExW(exStyle, className, text.c_str(), style | WS_CHILD, place.left, place.top,
                                           place.right - place.left, place.bottom - place.top, parent,
                                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                           ::GetModuleHandleW(nullptr), nullptr);
    if (control == nullptr)
        throw Error("The window control " + std::to_string(id) + " could not be made (Windows error " +
                    std::to_string(::GetLastError()) + ").");
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

// Scales the width itself, not the right edge, so equal designed widths stay equal: at 120 dpi, 2
// to 4 becomes 3 to 6, where a scaled right edge would be 5.
RECT scaledRect(const RECT& designed)
{
    const int left = scaled(designed.left);
    const int top = scaled(designed.top);
    return {left, top, left + scaled(designed.right - designed.left), top + scaled(designed.bottom - designed.top)};
}

std::wstring windowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    // Cut to the count really copied, which also drops the terminator.
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace qvn::win32
