#pragma once

#include <windows.h>

#include <string>

// Forms are laid out as they were designed at 96 dots per inch: absolute
// places and sizes in pixels, and the "MS Sans Serif" face at a character
// height in pixels. The program is DPI aware (its manifest says so): on other
// settings every place, size and character height scales with the system's.
namespace qvn::win32 {

// A designed length at the system's setting.
int scaled(int designed);

// A window's outer size for a client area of the given size.
SIZE outerSizeFor(int clientWidth, int clientHeight, DWORD style, DWORD exStyle);

// A font of the forms, freed with the object.
class FormFont {
public:
    explicit FormFont(int pixelHeight, bool bold = false);
    ~FormFont();
    FormFont(const FormFont&) = delete;
    FormFont& operator=(const FormFont&) = delete;

    HFONT get() const { return font_; }

private:
    HFONT font_;
};

// A child control of a system window class at its designed place and size,
// with the font given. Raises when the system refuses to make it.
HWND createControl(const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle, HWND parent,
                   int id, const RECT& designed, HFONT font);

// The designed place and size (left, top, width, height) as a rectangle.
inline RECT designedRect(int left, int top, int width, int height)
{
    return {left, top, left + width, top + height};
}

// A designed rectangle at the system's setting.
RECT scaledRect(const RECT& designed);

std::wstring windowText(HWND window);

} // namespace qvn::win32
