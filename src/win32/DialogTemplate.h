#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace qvn::win32 {

// A dialog template built in memory, for the modal boxes the system has no
// ready-made form of: places and sizes in dialog units, the system's dialog
// font ("MS Shell Dlg", 8 points).
class DialogTemplate {
public:
    DialogTemplate(const std::wstring& caption, DWORD style, int width, int height);

    // A control of a predefined class: 0x0080 button, 0x0081 edit, 0x0082
    // static.
    void add(WORD classAtom, const std::wstring& text, DWORD style, int id, int left, int top, int width, int height);

    // Runs the dialog modally; gives EndDialog's result.
    INT_PTR run(HWND owner, DLGPROC procedure, LPARAM parameter);

    static constexpr WORD Button = 0x0080;
    static constexpr WORD Edit = 0x0081;
    static constexpr WORD Static = 0x0082;

private:
    void word(WORD value);
    void dword(DWORD value);
    void text(const std::wstring& value);
    void alignToDword();

    std::vector<WORD> words_;
    std::size_t countAt_ = 0; // where the control count stands
};

} // namespace qvn::win32
