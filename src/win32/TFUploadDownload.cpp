/*
 * Builds a form of fixed controls and turns clicks on them into calls of app::transfer_form. The
 * constructor makes the FTP client first, then the window, then its controls, and last registers
 * the window for dialog keys. A click arrives in onMessage, passes through onCommand and ends in
 * one of the click methods. Results come back in two ways: file names through the listener given
 * to FTPClient, and fetched text through showFetchedText.
 */
#include "win32/TFUploadDownload.h"

#include <commctrl.h>
#include <richedit.h>

#include "app/FtpConnection.h"
#include "ui/RichText.h"
#include "win32/CommandGate.h"
#include "win32/ControlIds.h"
#include "win32/MessagePump.h"
#include "win32/WideText.h"

namespace qvn::win32 {

namespace {

constexpr DWORD ButtonStyle = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// Collapses the selection to the end, sets the format there and inserts the text, which takes that
// format; with 12 characters in the box the caret goes to 12. Calls must therefore come in reading
// order.
void appendRun(HWND edit, const std::wstring& text, DWORD effects)
{
    const auto end = static_cast<WPARAM>(::GetWindowTextLengthW(edit));
    ::SendMessageW(edit, EM_SETSEL, end, static_cast<LPARAM>(end));
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    // The mask names all three attributes, so a run with no effects switches off the bold or
    // italic of the run before it.
    format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
    format.dwEffects = effects;
    ::SendMessageW(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    ::SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

} // namespace

// RichEdit1 is made from RICHEDIT_CLASSW, a class that riched20.dll registers when loaded; without
// it createControl would raise. The library handle is not kept, and the library stays loaded.
void initialiseControls()
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    ::LoadLibraryW(L"riched20.dll");
}

TFUploadDownload::TFUploadDownload(Win32UiServices& ui, const settings::Settings& settings, HWND owner)
    : ui_(ui),
      settings_(settings),
      FTPClient(ui, app::ftpConnectionOptions(settings.connection), [this](const std::vector<std::string>& names) {
          // DirectoryListBox1 is still null when this listener is made and is read only when names
          // arrive. The names are added below the rows already there.
          for (const std::string& name : names)
              ::SendMessageW(DirectoryListBox1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(name).c_str()));
      })
{
    // The designed place and size are the outer ones, frame included.
    create(classes::TransferForm, WS_EX_CONTROLPARENT, L"FUploadDownload",
           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, scaledRect(designedRect(51, 136, 1024, 675)), owner);
    // The controls need the form's handle as their parent, so the window must exist by now.
    createControls();
    handleKeysAsDialog(handle());
}

void TFUploadDownload::createControls()
{
    const HWND form = handle();
    const auto button = [&](const wchar_t* caption, int id, const RECT& designed) {
        return createControl(L"BUTTON", caption, ButtonStyle, 0, form, id, designed, font_.get());
    };
    Label1 = createControl(L"STATIC", L"Label1", SS_LEFTNOWORDWRAP | WS_VISIBLE, 0, form, ids::TransferLabel1,
                           designedRect(176, 449, 32, 13), font_.get());
    Button1 = button(L"Upload", ids::TransferButton1, designedRect(312, 104, 61, 20));
    Button2 = button(L"Download", ids::TransferButton2, designedRect(618, 111, 60, 20));
    Button3 = button(L"Button3", ids::TransferButton3, designedRect(910, 234, 61, 20));
    DirectoryListBox1 = createControl(L"LISTBOX", L"", LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE,
                                      WS_EX_CLIENTEDGE, form, ids::DirectoryListBox1, designedRect(592, 156, 221, 248),
                                      font_.get());
    Button4 = button(L"SimpleFileDownload", ids::TransferButton4, designedRect(98, 182, 150, 20));
    RichEdit1 = createControl(RICHEDIT_CLASSW, L"RichEdit1",
                              ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, WS_EX_CLIENTEDGE,
                              form, ids::RichEdit1, designedRect(130, 234, 150, 72), font_.get());
    Button5 = button(L"Button5", ids::TransferButton5, designedRect(910, 260, 61, 20));
    Button6 = button(L"Abort", ids::TransferButton6, designedRect(176, 468, 60, 20));
    // Abort only raises a flag: no command, so it stays usable during one.
    for (const HWND command : {Button1, Button2, Button3, Button4, Button5})
        CommandGate::instance().addButton(command);
}

void TFUploadDownload::show()
{
    ::ShowWindow(handle(), SW_SHOW);
}

void TFUploadDownload::Button1Click()
{
    // The Upload button has no command.
}

void TFUploadDownload::Button2Click()
{
    app::transfer_form::downloadSecondAccount(settings_.scramble, settings_.secondAccount, FTPClient);
}

void TFUploadDownload::Button3Click()
{
    app::transfer_form::purgeSecondAccountFolder();
}

void TFUploadDownload::Button4Click()
{
    app::transfer_form::fetchVersionFile(settings_.web, *this);
}

void TFUploadDownload::Button5Click()
{
    app::transfer_form::fetchTaxAuthorityArchive(settings_.web);
}

void TFUploadDownload::Button6Click()
{
    AbortRequested = true;
}

void TFUploadDownload::showFetchedText(const std::string& text)
{
    ::SetWindowTextW(RichEdit1, L"");
    // Plain text replaces the content in one call; rich text is added run by run to the box just
    // emptied.
    if (!ui::isRichText(text)) {
        ::SetWindowTextW(RichEdit1, withLineBreaks(wideFromUtf8(ui::plainTextAsUtf8(text))).c_str());
        return;
    }
    // The flags add up per run: bold and underlined gives CFE_BOLD | CFE_UNDERLINE.
    for (const ui::TextRun& run : ui::readRichText(text))
        appendRun(RichEdit1, withLineBreaks(wideFromUtf8(run.text)),
                  (run.bold ? CFE_BOLD : 0U) | (run.italic ? CFE_ITALIC : 0U) | (run.underline ? CFE_UNDERLINE : 0U));
}

void TFUploadDownload::onCommand(int id)
{
    if (id == ids::TransferButton6) {
        Button6Click(); // Abort only raises a flag: no command
        return;
    }
    runButtonCommand<TFUploadDownload>(
        ui_, *this, id,
        {{ids::TransferButton1, &TFUploadDownload::Button1Click}, {ids::TransferButton2, &TFUploadDownload::Button2Click},
         {ids::TransferButton3, &TFUploadDownload::Button3Click}, {ids::TransferButton4, &TFUploadDownload::Button4Click},
         {ids::TransferButton5, &TFUploadDownload::Button5Click}});
}

LRESULT TFUploadDownload::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // The high word is the notification code, so only clicks pass and other notices are
        // dropped.
        if (HIWORD(wParam) == BN_CLICKED)
            onCommand(LOWORD(wParam));
        return 0;
    // Returning 0 keeps the default handling from destroying the window, so the controls and their
    // content are there when show is called again.
    case WM_CLOSE:
        ::ShowWindow(handle(), SW_HIDE);
        return 0;
    default:
        return Window::onMessage(message, wParam, lParam);
    }
}

} // namespace qvn::win32
