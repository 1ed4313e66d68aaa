/*
 * Implements a list box with check marks on top of the native control, which holds all the state:
 * the texts as its strings, the marks as its item data. The parent gets the owner-draw messages
 * and has to answer them through itemHeight and draw. Mouse and Space are caught in a window
 * subclass; both lead to toggle, which stores the new mark and has the row repainted.
 */
#include "win32/CheckListBox.h"

#include <commctrl.h>

#include "win32/Layout.h"
#include "win32/WideText.h"

namespace qvn::win32 {

namespace {

constexpr int ItemHeight = 13;

} // namespace

// The subclass keeps this pointer, so the object must stay at its address as long as the window
// lives. The parent is asked for the row height while the control is still being created, which is
// why itemHeight needs no object.
CheckListBox::CheckListBox(HWND parent, int id, const RECT& designed, HFONT font)
    : list_(createControl(L"LISTBOX", L"",
                          LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL |
                              WS_TABSTOP | WS_VISIBLE,
                          WS_EX_CLIENTEDGE, parent, id, designed, font))
{
    ::SetWindowSubclass(list_, &CheckListBox::subclass, 1, reinterpret_cast<DWORD_PTR>(this));
}

int CheckListBox::itemHeight()
{
    return scaled(ItemHeight);
}

void CheckListBox::add(const std::string& item)
{
    ::SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(item).c_str()));
}

int CheckListBox::count() const
{
    return static_cast<int>(::SendMessageW(list_, LB_GETCOUNT, 0, 0));
}

std::string CheckListBox::text(int index) const
{
    const auto length = ::SendMessageW(list_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR)
        return {};
    // LB_GETTEXTLEN leaves out the terminator but LB_GETTEXT writes it, hence one character more,
    // cut off again afterwards.
    std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendMessageW(list_, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item.data()));
    item.resize(static_cast<std::size_t>(length));
    return narrow(item);
}

// A new item's data is 0, so it starts unticked; the LB_ERR of a bad index reads as unticked too.
bool CheckListBox::checked(int index) const
{
    return ::SendMessageW(list_, LB_GETITEMDATA, static_cast<WPARAM>(index), 0) == 1;
}

void CheckListBox::setChecked(int index, bool tick)
{
    ::SendMessageW(list_, LB_SETITEMDATA, static_cast<WPARAM>(index), tick ? 1 : 0);
    RECT item{};
    if (::SendMessageW(list_, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != LB_ERR)
        ::InvalidateRect(list_, &item, FALSE);
}

void CheckListBox::toggle(int index)
{
    // Leaves out the -1 of a missing caret and any index past the end.
    if (index >= 0 && index < count())
        setChecked(index, !checked(index));
}

void CheckListBox::draw(const DRAWITEMSTRUCT& item) const
{
    // An item id of -1 means that the list is empty and there is no row to draw.
    if (item.itemID == static_cast<UINT>(-1))
        return;
    const int index = static_cast<int>(item.itemID);
    const HDC dc = item.hDC;
    RECT box = item.rcItem;
    // The check box takes a square as wide as the row is high; the click test in subclass relies
    // on that width.
    box.right = box.left + (box.bottom - box.top);
    ::FillRect(dc, &box, ::GetSysColorBrush(COLOR_WINDOW));
    RECT mark = box;
    ::InflateRect(&mark, -1, -1);
    ::DrawFrameControl(dc, &mark, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (checked(index) ? DFCS_CHECKED : 0));

    RECT textArea = item.rcItem;
    textArea.left = box.right;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    ::FillRect(dc, &textArea, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const std::wstring label = wide(text(index));
    RECT textRect = textArea;
    textRect.left += 2;
    ::DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &textRect,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if ((item.itemState & ODS_FOCUS) != 0)
        ::DrawFocusRect(dc, &textArea);
}

LRESULT CALLBACK CheckListBox::subclass(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
{
    auto& box = *reinterpret_cast<CheckListBox*>(self);
    switch (message) {
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click; without this case it would not
    // tick.
    case WM_LBUTTONDBLCLK: {
        // The list box acts first, so the selection and the focus have moved to the row before its
        // mark changes.
        const LRESULT result = ::DefSubclassProc(list, message, wParam, lParam);
        const auto hit = static_cast<DWORD>(::SendMessageW(list, LB_ITEMFROMPOINT, 0, lParam));
        const int x = static_cast<short>(LOWORD(lParam));
        if (HIWORD(hit) == 0 && x < itemHeight())
            box.toggle(static_cast<int>(LOWORD(hit)));
        return result;
    }
    case WM_CHAR:
        if (wParam == L' ') {
            box.toggle(static_cast<int>(::SendMessageW(list, LB_GETCARETINDEX, 0, 0)));
            // Not passed on, or the list box would also take the space as a character to search
            // for.
            return 0;
        }
        break;
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(list, &CheckListBox::subclass, 1);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(list, message, wParam, lParam);
}

} // namespace qvn::win32
