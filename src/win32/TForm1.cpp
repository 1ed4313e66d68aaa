/*
 * Builds the main window and links its controls to the commands in app. The constructor makes the
 * window and controls, then FormCreate fills the two lists. Afterwards clicks come through
 * onMessage and onCommand to one of the click methods; the backup commands also get the form
 * itself as a BackupPanel, through which they can read rows and ticks or write to the log. Command
 * buttons are registered with CommandGate, which close asks whether a command is still running.
 * Destroying the window posts the quit message that ends the message loop.
 */
#include "win32/TForm1.h"

#include <commctrl.h>

#include "app/Application.h"
#include "app/BackupFolders.h"
#include "app/OperatorCommands.h"
#include "win32/CommandGate.h"
#include "win32/ControlIds.h"
#include "win32/MessagePump.h"
#include "win32/WideText.h"

namespace qvn::win32 {

namespace {

constexpr int WindowWidth = 1004;
constexpr int WindowHeight = 815;
constexpr DWORD ButtonStyle = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// The log is read, not typed into: Tab goes on to the next control instead
// of typing a tab.
LRESULT CALLBACK tabLeavesTheLog(HWND memo, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    // lParam carries the key being asked about and is null when the question is a general one. For
    // Tab the two flags that claim it are cleared, so IsDialogMessageW keeps the key for itself.
    if (message == WM_GETDLGCODE) {
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_TAB)
            return ::DefSubclassProc(memo, message, wParam, lParam) & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    }
    if (message == WM_NCDESTROY)
        ::RemoveWindowSubclass(memo, &tabLeavesTheLog, 1);
    return ::DefSubclassProc(memo, message, wParam, lParam);
}

} // namespace

TForm1::TForm1(Win32UiServices& ui, const settings::Settings& settings) : ui_(ui), settings_(settings)
{
    // 1004 x 815 is the outer size, frame included, centred on the desktop.
    const int width = scaled(WindowWidth);
    const int height = scaled(WindowHeight);
    // On a screen of 1920 x 1080 at 96 dots per inch this gives left (1920 - 1004) / 2 = 458 and
    // top (1080 - 815) / 2 = 132, the half pixel dropped.
    const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    create(classes::MainWindow, WS_EX_CONTROLPARENT, L"Form1", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
           {left, top, left + width, top + height}, nullptr);
    createControls();
    handleKeysAsDialog(handle());
    app::runGuarded(ui_, [this] { FormCreate(); });
}

// Buttons that start a command are made here, so that CommandGate knows each of them. A button
// made with createControl directly would be outside its reach.
HWND TForm1::commandButton(const std::wstring& caption, int id, const RECT& designed, HFONT font, HWND parent)
{
    const HWND button = createControl(L"BUTTON", caption, ButtonStyle, 0, parent, id, designed, font);
    CommandGate::instance().addButton(button);
    return button;
}

void TForm1::createControls()
{
    // In the tab order: Button1, Button2, Edit1, Panel1 (Button3, CheckBox1,
    // CheckListBox1, FileListBox1, Memo2), Button5, Button4, Button6, Button7.
    const HWND window = handle();
    Button1 = commandButton(L"Alegeti fisier de trimis la quorvin  GBK,DOC,ZIP,PDF,RAR", ids::Button1,
                            designedRect(40, 80, 545, 81), large_.get(), window);
    // ButtonStyle includes WS_VISIBLE, so the button is hidden after it is made. Tab passes over
    // hidden controls.
    Button2 = commandButton(L"DoZipFolders OLD", ids::Button2, designedRect(472, 8, 193, 41), large_.get(), window);
    ::ShowWindow(Button2, SW_HIDE);
    Edit1 = createControl(L"EDIT", L"Diverse.txt", ES_AUTOHSCROLL | WS_TABSTOP | WS_VISIBLE, WS_EX_CLIENTEDGE, window,
                          ids::Edit1, designedRect(40, 56, 121, 21), font_.get());
    Label1 = createControl(L"STATIC", L"Nume client", SS_LEFTNOWORDWRAP | SS_NOPREFIX | WS_VISIBLE, 0, window,
                           ids::Label1, designedRect(136, 24, 56, 13), font_.get());

    // Controls inside the panel are placed from its corner: Button3 at 192, 8 lies at 32 + 192 =
    // 224, 272 + 8 = 280 in the window.
    Panel1 = std::make_unique<Panel>(window, ids::Panel1, designedRect(32, 272, 833, 465), L"Panel1", font_.get());
    const HWND panel = Panel1->handle();
    Button3 = commandButton(L"DoZipFolders  in D:\\zZipBackup", ids::Button3, designedRect(192, 8, 593, 57),
                            large_.get(), panel);
    // Made without commandButton, so it is not registered with the gate and can be ticked while a
    // backup runs.
    CheckBox1 = createControl(L"BUTTON", L"stop", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, panel, ids::CheckBox1,
                              designedRect(16, 16, 97, 17), font_.get());
    CheckListBox1 = std::make_unique<CheckListBox>(panel, ids::CheckListBox1, designedRect(8, 80, 329, 353),
                                                   font_.get());
    // Its rows get the height of the check list's below, so the two lists, with the same top and
    // height, line up.
    FileListBox1 = createControl(L"LISTBOX", L"",
                                 LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE,
                                 WS_EX_CLIENTEDGE, panel, ids::FileListBox1, designedRect(360, 80, 257, 353),
                                 font_.get());
    ::SendMessageW(FileListBox1, LB_SETITEMHEIGHT, 0, CheckListBox::itemHeight());
    Memo2 = createControl(L"EDIT", L"Memo2",
                          ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE,
                          WS_EX_CLIENTEDGE, panel, ids::Memo2, designedRect(632, 80, 185, 353), font_.get());
    ::SetWindowSubclass(Memo2, &tabLeavesTheLog, 1, 0);

    Button5 = commandButton(L"Download ", ids::Button5, designedRect(40, 192, 545, 81), largeBold_.get(), window);
    Button4 = commandButton(L"Button4", ids::Button4, designedRect(688, 96, 75, 25), font_.get(), window);
    Button6 = commandButton(L"Button6", ids::Button6, designedRect(688, 136, 75, 25), font_.get(), window);
    Button7 = commandButton(L"Button7", ids::Button7, designedRect(688, 176, 75, 25), font_.get(), window);

    // The label sizes itself to its text, as the original did: with a
    // fallback face the text may need more than the designed 56 pixels.
    const HDC dc = ::GetDC(Label1);
    // A fresh device context does not carry the label's font, so it is selected for measuring and
    // the former one put back before release. The 11 is the length of the text.
    const HGDIOBJ previous = ::SelectObject(dc, font_.get());
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, L"Nume client", 11, &extent);
    ::SelectObject(dc, previous);
    ::ReleaseDC(Label1, dc);
    // The label only grows: at 96 dots per inch a text of 60 pixels widens it to 60, one of 50
    // leaves it at 56.
    if (extent.cx > scaled(56))
        ::SetWindowPos(Label1, nullptr, 0, 0, extent.cx, scaled(13), SWP_NOMOVE | SWP_NOZORDER);
}

void TForm1::show()
{
    ::ShowWindow(handle(), SW_SHOW);
    ::UpdateWindow(handle());
    ::SetFocus(Button1);
}

void TForm1::FormCreate()
{
    if (!app::developerPanelEnabled())
        ::ShowWindow(Panel1->handle(), SW_HIDE);
    for (const std::string& name : app::backupFolderFileNames())
        ::SendMessageW(FileListBox1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(name).c_str()));
    for (const std::string& folder : app::backupFolderList())
        CheckListBox1->add(folder);
    selectItem(0);
    // Every folder starts ticked; with an empty list the loop makes no pass.
    for (int row = 0; row < CheckListBox1->count(); ++row)
        CheckListBox1->setChecked(row, true);
}

void TForm1::Button1Click()
{
    app::sendFileToVendor({ui_, settings_}, narrow(windowText(Edit1)), ClientName);
}

void TForm1::Button5Click()
{
    app::fetchVendorFiles({ui_, settings_});
}

void TForm1::Button2Click()
{
    app::backUpFixedFolders(ui_, *this);
}

void TForm1::Button3Click()
{
    app::backUpTickedFolders(ui_, *this);
}

void TForm1::Button4Click()
{
    app::archiveTestFolder(ui_, {settings_.scramble, settings_.archive});
}

void TForm1::Button6Click()
{
    app::restoreTestFolder(ui_, {settings_.scramble, settings_.archive});
}

void TForm1::Button7Click()
{
    ui_.beep();
}

int TForm1::itemCount() const
{
    return CheckListBox1->count();
}

std::string TForm1::itemText(int index) const
{
    return CheckListBox1->text(index);
}

bool TForm1::itemChecked(int index) const
{
    return CheckListBox1->checked(index);
}

void TForm1::selectItem(int index)
{
    ::SendMessageW(CheckListBox1->handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Reads the box anew on each call. A backup runs on the window's own thread, so a new tick shows
// only after waiting messages have been pumped.
bool TForm1::stopTicked() const
{
    return ::SendMessageW(CheckBox1, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The line break goes before the text, so the first line lands below the text Memo2 that the
// control starts with.
void TForm1::appendMemoLine(const std::string& line)
{
    // At the end, whatever the user selected; the newest line comes into sight.
    const auto end = static_cast<WPARAM>(::GetWindowTextLengthW(Memo2));
    ::SendMessageW(Memo2, EM_SETSEL, end, static_cast<LPARAM>(end));
    ::SendMessageW(Memo2, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>((L"\r\n" + wide(line)).c_str()));
    ::SendMessageW(Memo2, EM_SCROLLCARET, 0, 0);
}

void TForm1::onCommand(int id)
{
    runButtonCommand<TForm1>(ui_, *this, id,
                             {{ids::Button1, &TForm1::Button1Click}, {ids::Button2, &TForm1::Button2Click},
                              {ids::Button3, &TForm1::Button3Click}, {ids::Button4, &TForm1::Button4Click},
                              {ids::Button5, &TForm1::Button5Click}, {ids::Button6, &TForm1::Button6Click},
                              {ids::Button7, &TForm1::Button7Click}});
}

void TForm1::close()
{
    if (!CommandGate::instance().busy()) {
        ::DestroyWindow(handle());
        return;
    }
    // The running command is cancelled; the window goes once it has unwound.
    ui_.closeDuringCommand();
    ::ShowWindow(handle(), SW_HIDE);
    // The handle is copied, so the waiting call does not depend on this object.
    const HWND window = handle();
    CommandGate::instance().whenIdle([window] { ::DestroyWindow(window); });
}

LRESULT TForm1::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
            onCommand(LOWORD(wParam));
        return 0;
    case WM_MEASUREITEM: {
        // The height comes from a static method because the message can arrive while the list is
        // being made and CheckListBox1 is still null.
        auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        item.itemHeight = static_cast<UINT>(CheckListBox::itemHeight());
        return TRUE;
    }
    case WM_DRAWITEM:
        if (CheckListBox1 && static_cast<int>(wParam) == ids::CheckListBox1)
            CheckListBox1->draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_ACTIVATE:
        // As a dialog does: the focus comes back where it was.
        if (LOWORD(wParam) == WA_INACTIVE) {
            // IsChild holds for controls inside the panel too. A focus elsewhere leaves the
            // remembered control as it was.
            const HWND focus = ::GetFocus();
            if (focus != nullptr && ::IsChild(handle(), focus))
                focus_ = focus;
        } else {
            ::SetFocus(focus_ != nullptr && ::IsWindow(focus_) ? focus_ : Button1);
        }
        // The default handling would set the focus to the window itself, so it is not called.
        return 0;
    case WM_CLOSE:
        close();
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return Window::onMessage(message, wParam, lParam);
    }
}

} // namespace qvn::win32
