#include "win32/DialogTemplate.h"

namespace qvn::win32 {

DialogTemplate::DialogTemplate(const std::wstring& caption, DWORD style, int width, int height)
{
    // DLGTEMPLATE: style, extended style, control count, x, y, cx, cy; then
    // the menu, the class, the caption and, with DS_SETFONT, the font.
    dword(style | DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    dword(0);
    countAt_ = words_.size();
    word(0);
    word(0);
    word(0);
    word(static_cast<WORD>(width));
    word(static_cast<WORD>(height));
    word(0); // no menu
    word(0); // the dialog class
    text(caption);
    word(8);
    text(L"MS Shell Dlg");
}

void DialogTemplate::add(WORD classAtom, const std::wstring& caption, DWORD style, int id, int left, int top,
                         int width, int height)
{
    // DLGITEMTEMPLATE, on a DWORD boundary: style, extended style, x, y, cx,
    // cy, id; then the class as an atom, the text and no creation data.
    alignToDword();
    dword(style | WS_CHILD | WS_VISIBLE);
    dword(0);
    word(static_cast<WORD>(left));
    word(static_cast<WORD>(top));
    word(static_cast<WORD>(width));
    word(static_cast<WORD>(height));
    word(static_cast<WORD>(id));
    word(0xFFFF);
    word(classAtom);
    text(caption);
    word(0);
    ++words_[countAt_];
}

INT_PTR DialogTemplate::run(HWND owner, DLGPROC procedure, LPARAM parameter)
{
    return ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words_.data()),
                                     owner, procedure, parameter);
}

void DialogTemplate::word(WORD value)
{
    words_.push_back(value);
}

void DialogTemplate::dword(DWORD value)
{
    word(LOWORD(value));
    word(HIWORD(value));
}

void DialogTemplate::text(const std::wstring& value)
{
    words_.insert(words_.end(), value.begin(), value.end());
    word(0);
}

void DialogTemplate::alignToDword()
{
    if (words_.size() % 2 != 0)
        word(0);
}

} // namespace qvn::win32
