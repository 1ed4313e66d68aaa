/*
 * Builds and drives a small topmost window with a label, a progress bar and a Cancel button. The
 * constructor makes it hidden and places it, and the caller then uses show, the progress setters
 * and hide. Two callbacks link it to its user: CancelClick runs one and then hides the window, the
 * destructor runs the other. Hiding keeps the window and its controls, so they can be shown again.
 */
#include "win32/TProgressForm.h"

#include <commctrl.h>

#include "win32/ControlIds.h"
#include "win32/MessagePump.h"
#include "win32/WideText.h"
#include "zip/Messages.h"

namespace qvn::win32 {

namespace {

constexpr DWORD Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD ExStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
constexpr int ControlWidth = 280;
constexpr int DefaultButtonWidth = 75;
constexpr int DefaultButtonHeight = 25;

// Left of a control of the given width centred in the client area.
int centredLeft(int width)
{
    // For the 280 wide controls this gives (300 - 280) / 2 = 10, for the 75 wide button 112, the
    // half dropped. These are designed lengths, still to be scaled.
    return (TProgressForm::ClientWidth - width) / 2;
}

int width(const RECT& rect)
{
    return rect.right - rect.left;
}

int height(const RECT& rect)
{
    return rect.bottom - rect.top;
}

} // namespace

// The area's own left and top are added, as a task bar at the left or top moves them off zero.
void CenterOnWorkArea(HWND window)
{
    RECT outer{};
    RECT workArea{};
    ::GetWindowRect(window, &outer);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    ::SetWindowPos(window, nullptr, workArea.left + (width(workArea) - width(outer)) / 2,
                   workArea.top + (height(workArea) - height(outer)) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

TProgressForm::TProgressForm(const std::wstring& caption, HWND mainWindow, CancelListener onCancel,
                             std::function<void()> onGone)
    : onCancel_(std::move(onCancel)), onGone_(std::move(onGone))
{
    // Only the client area has a designed size; the frame is added to the scaled lengths, so it
    // takes no room from the controls.
    const SIZE outer = outerSizeFor(scaled(ClientWidth), scaled(ClientHeight), Style, ExStyle);
    create(classes::ProgressDialog, ExStyle, caption, Style, {0, 0, outer.cx, outer.cy}, mainWindow);
    // Needs the window to exist, since its outer size is read back from it.
    placeOver(mainWindow);
    FileLabel = createControl(L"STATIC", wide(zip::msg::ProgressWait), SS_LEFTNOWORDWRAP | SS_NOPREFIX | WS_VISIBLE,
                              0, handle(), ids::FileLabel, designedRect(centredLeft(ControlWidth), 15, ControlWidth, 13),
                              font_.get());
    ProgressBar = createControl(PROGRESS_CLASSW, L"", WS_VISIBLE, 0, handle(), ids::ProgressBar,
                                designedRect(centredLeft(ControlWidth), 35, ControlWidth, 16), font_.get());
    CancelButton = createControl(L"BUTTON", wide(zip::msg::ProgressCancel), BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE,
                                 0, handle(), ids::CancelButton,
                                 designedRect(centredLeft(DefaultButtonWidth), 60, DefaultButtonWidth,
                                              DefaultButtonHeight),
                                 font_.get());
    handleKeysAsDialog(handle());
}

TProgressForm::~TProgressForm()
{
    // Calling an empty std::function throws, so both callbacks are tested before use.
    if (onGone_)
        onGone_();
}

void TProgressForm::placeOver(HWND mainWindow)
{
    if (mainWindow == nullptr || !::IsWindowVisible(mainWindow)) {
        CenterOnWorkArea(handle());
        return;
    }
    RECT main{};
    RECT outer{};
    ::GetWindowRect(mainWindow, &main);
    ::GetWindowRect(handle(), &outer);
    ::SetWindowPos(handle(), nullptr, main.left + (width(main) - width(outer)) / 2,
                   main.top + (height(main) - height(outer)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TProgressForm::CancelClick()
{
    if (onCancel_)
        onCancel_();
    hide();
}

void TProgressForm::show()
{
    ::ShowWindow(handle(), SW_SHOW);
    ::SetFocus(CancelButton);
}

void TProgressForm::hide()
{
    ::ShowWindow(handle(), SW_HIDE);
}

void TProgressForm::showFileName(const std::string& name)
{
    // The label keeps its width: a long name is cut off at its right edge.
    ::SetWindowTextW(FileLabel, wide(withBackslashes(name)).c_str());
}

// The 32-bit range message takes maxima above 65535, which the older PBM_SETRANGE cannot hold.
void TProgressForm::setProgressMax(int maximum)
{
    ::SendMessageW(ProgressBar, PBM_SETRANGE32, 0, maximum);
}

void TProgressForm::setProgressPosition(int position)
{
    ::SendMessageW(ProgressBar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

LRESULT TProgressForm::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == ids::CancelButton && HIWORD(wParam) == BN_CLICKED)
            CancelClick();
        return 0; // Escape's IDCANCEL does nothing
    // IsDialogMessageW asks this to find the button that Enter presses; a window that is no system
    // dialog has to answer it itself.
    case DM_GETDEFID:
        return MAKELRESULT(ids::CancelButton, DC_HASDEFID);
    case WM_ACTIVATE:
        // The button gets the focus on each activation. Default handling would give it to the
        // window itself.
        if (LOWORD(wParam) != WA_INACTIVE)
            ::SetFocus(CancelButton);
        return 0;
    case WM_CLOSE:
        // The close box hides the dialog and nothing else: the run goes on,
        // and the command gate keeps every command button disabled until it
        // ends.
        hide();
        return 0;
    default:
        return Window::onMessage(message, wParam, lParam);
    }
}

} // namespace qvn::win32
