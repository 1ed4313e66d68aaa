/*
 * Shows a running transfer in a small popup and takes the user's wish to cancel it. The
 * constructor builds the controls and shows the box; after that each update sets the texts and the
 * bar and handles waiting messages, which is how a click on Cancel gets in while the transfer
 * keeps the thread busy. Cancelling only sets a flag that the transfer reads through
 * cancelRequested, so nothing is stopped from here. The onGone callback runs in the destructor and
 * lets the creator drop its own pointer to the box.
 */
#include "win32/TransferProgressBox.h"

#include <commctrl.h>

#include <algorithm>

#include "win32/ControlIds.h"
#include "win32/MessagePump.h"
#include "win32/WideText.h"

namespace qvn::win32 {

namespace {

// Without WS_SYSMENU the caption has no close button. WS_CLIPCHILDREN keeps the background from
// being painted over the controls, which would flicker at every update.
constexpr DWORD Style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
constexpr DWORD ExStyle = WS_EX_DLGMODALFRAME;
constexpr int ClientWidth = 420;
constexpr int ClientHeight = 110;
constexpr int Margin = 10;
constexpr int TextWidth = ClientWidth - 2 * Margin;

} // namespace

TransferProgressBox::TransferProgressBox(const std::wstring& title, HWND mainWindow, std::function<void()> onGone)
    : onGone_(std::move(onGone))
{
    const SIZE outer = outerSizeFor(scaled(ClientWidth), scaled(ClientHeight), Style, ExStyle);
    RECT place{0, 0, outer.cx, outer.cy};
    // Centred on the main window: with its left edge at 100, a width of 800 and a box 440 wide,
    // the box starts at 100 + (800 - 440) / 2 = 280. With no visible main window it stays at the
    // screen's top left corner.
    if (mainWindow != nullptr && ::IsWindowVisible(mainWindow)) {
        RECT main{};
        ::GetWindowRect(mainWindow, &main);
        ::OffsetRect(&place, main.left + (main.right - main.left - outer.cx) / 2,
                     main.top + (main.bottom - main.top - outer.cy) / 2);
    }
    create(classes::TransferProgress, ExStyle, title, Style, place, mainWindow);
    constexpr DWORD label = SS_LEFTNOWORDWRAP | SS_NOPREFIX | WS_VISIBLE;
    phase_ = createControl(L"STATIC", L"...", label, 0, handle(), ids::TransferPhase,
                           designedRect(Margin, 10, TextWidth, 16), font_.get());
    file_ = createControl(L"STATIC", L"", label, 0, handle(), ids::TransferFile, designedRect(Margin, 30, TextWidth, 16),
                          font_.get());
    // Made without WS_VISIBLE: the bar appears at the first update that can give a percentage.
    bar_ = createControl(PROGRESS_CLASSW, L"", 0, 0, handle(), ids::TransferBar, designedRect(Margin, 50, TextWidth, 16),
                         font_.get());
    ::SendMessageW(bar_, PBM_SETRANGE32, 0, 100);
    cancel_ = createControl(L"BUTTON", L"Cancel", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, handle(),
                            ids::TransferCancel, designedRect(ClientWidth - Margin - 75, 75, 75, 25), font_.get());
    handleKeysAsDialog(handle());
    ::ShowWindow(handle(), SW_SHOW);
    ::SetFocus(cancel_);
    // Paints the box now; the first update may be some time away.
    pumpWaitingMessages();
}

TransferProgressBox::~TransferProgressBox()
{
    // The window still exists here, since the base class destroys it only after this destructor.
    if (onGone_)
        onGone_();
}

void TransferProgressBox::requestCancel()
{
    cancelled_ = true;
    ::EnableWindow(cancel_, FALSE);
    ::SetWindowTextW(phase_, L"Cancelling...");
}

void TransferProgressBox::update(const ui::TransferStatus& status)
{
    // After a cancel the phase line keeps "Cancelling...", whatever phase the transfer still
    // reports.
    if (!cancelled_) {
        const std::wstring phase = wide(status.phase);
        fitText(phase_, phase);
        ::SetWindowTextW(phase_, phase.c_str());
    }
    // Another file name starts a new rate, so that the previous file's bytes don't count in it.
    if (status.fileName != lastFile_) {
        lastFile_ = status.fileName;
        rate_ = ui::TransferRate();
    }
    const std::wstring file = wide(ui::describeTransfer(status, rate_.bytesPerSecond(status.bytesDone)));
    fitText(file_, file);
    ::SetWindowTextW(file_, file.c_str());
    // The size must be above zero because it is the divisor below; without a size or a file name
    // the bar is hidden.
    if (status.totalBytes && *status.totalBytes > 0 && !status.fileName.empty()) {
        // 1500 of 2000 bytes give 75. The cap holds the bar at 100 when more bytes arrive than
        // were announced, as 2100 of 2000 would give 105.
        const auto percent = std::min<std::int64_t>(status.bytesDone * 100 / *status.totalBytes, 100);
        ::SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
        ::ShowWindow(bar_, SW_SHOWNA);
    } else {
        ::ShowWindow(bar_, SW_HIDE);
    }
    pumpWaitingMessages();
}

void TransferProgressBox::fitText(HWND label, const std::wstring& text)
{
    const HDC dc = ::GetDC(label);
    // A fresh DC has the system's default font, so the label's own is selected for measuring, and
    // the old one put back before the DC is released.
    const HGDIOBJ previous = ::SelectObject(dc, font_.get());
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    ::SelectObject(dc, previous);
    ::ReleaseDC(label, dc);
    RECT labelRect{};
    ::GetClientRect(label, &labelRect);
    // A client rectangle starts at 0, so its right edge is the width. A text of 450 pixels in a
    // label of 400 misses 50: the box and its three lines grow by 50 and the button moves right by
    // 50. The box is never narrowed again.
    const int missing = extent.cx - labelRect.right;
    if (missing <= 0)
        return;
    RECT outer{};
    ::GetWindowRect(handle(), &outer);
    ::SetWindowPos(handle(), nullptr, 0, 0, outer.right - outer.left + missing, outer.bottom - outer.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const HWND control : {phase_, file_, bar_}) {
        RECT rect{};
        ::GetWindowRect(control, &rect);
        ::SetWindowPos(control, nullptr, 0, 0, rect.right - rect.left + missing, rect.bottom - rect.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A child window is placed in its parent's client coordinates, but GetWindowRect gives screen
    // ones, hence the mapping. The controls above are only resized and need none.
    RECT button{};
    ::GetWindowRect(cancel_, &button);
    ::MapWindowPoints(nullptr, handle(), reinterpret_cast<POINT*>(&button), 2);
    ::SetWindowPos(cancel_, nullptr, button.left + missing, button.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TransferProgressBox::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == ids::TransferCancel && HIWORD(wParam) == BN_CLICKED)
            requestCancel();
        return 0; // Escape's IDCANCEL does nothing
    // The dialog keyboard handling asks this to learn which button Enter presses; DefWindowProcW
    // would name none.
    case DM_GETDEFID:
        return MAKELRESULT(ids::TransferCancel, DC_HASDEFID);
    case WM_CLOSE:
        return 0; // the box stays until the transfer ends: Cancel is the way out
    default:
        return Window::onMessage(message, wParam, lParam);
    }
}

} // namespace qvn::win32
