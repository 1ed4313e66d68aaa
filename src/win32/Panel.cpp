/*
 * Draws a child window that stands between its controls and the form. Messages the controls send
 * to the panel as their parent are sent on unchanged to the panel's own parent, so the form
 * handles them in one place. Painting reads the window text afresh each time. The font is borrowed
 * and not freed here.
 */
#include "win32/Panel.h"

#include "win32/ControlIds.h"
#include "win32/Layout.h"

namespace qvn::win32 {

Panel::Panel(HWND parent, int id, const RECT& designed, const std::wstring& caption, HFONT font) : font_(font)
{
    create(classes::Panel, WS_EX_CONTROLPARENT, caption, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
           scaledRect(designed), parent, id);
}

LRESULT Panel::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        // The parent's answer is returned, as the sending control needs it.
        return ::SendMessageW(::GetParent(handle()), message, wParam, lParam);
    case WM_PAINT:
        paint();
        return 0;
    default:
        return Window::onMessage(message, wParam, lParam);
    }
}

void Panel::paint()
{
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(handle(), &paint);
    RECT client{};
    ::GetClientRect(handle(), &client);
    ::DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
    const HGDIOBJ previous = ::SelectObject(dc, font_);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    const std::wstring caption = windowText(handle());
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &client,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, previous);
    ::EndPaint(handle(), &paint);
}

} // namespace qvn::win32
