#pragma once

#include <windows.h>

#include <string>

namespace qvn::win32 {

// A list box with a check box before each item (an owner-drawn list box: the
// system has none). A click on the check box or Space ticks or unticks the
// item; an item's data is its check mark, 1 when ticked.
class CheckListBox {
public:
    CheckListBox(HWND parent, int id, const RECT& designed, HFONT font);

    HWND handle() const { return list_; }

    void add(const std::string& text);
    int count() const;
    std::string text(int index) const;
    bool checked(int index) const;
    void setChecked(int index, bool checked);

    // The parent's part of the owner drawing.
    static int itemHeight();
    void draw(const DRAWITEMSTRUCT& item) const;

private:
    static LRESULT CALLBACK subclass(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self);
    void toggle(int index);

    HWND list_;
};

} // namespace qvn::win32
