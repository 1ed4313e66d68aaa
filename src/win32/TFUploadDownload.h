#pragma once

#include "app/TransferFormCommands.h"
#include "settings/Settings.h"
#include "transfer/FtpTransfers.h"
#include "win32/Layout.h"
#include "win32/Win32UiServices.h"
#include "win32/Window.h"

namespace qvn::win32 {

// The transfer form, never shown by the program itself. When a developer
// displays it (--transfer-form), its own buttons run the commands of
// app::transfer_form: fetch from a second FTP account, purge that account's
// local folder and fetch two files over HTTP. It belongs to the main window,
// so it stays above it; closing it hides it.
class TFUploadDownload : public Window, public app::transfer_form::FetchedTextView {
public:
    TFUploadDownload(Win32UiServices& ui, const settings::Settings& settings, HWND owner);

    void show();

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();

    HWND Button1 = nullptr;
    HWND Button2 = nullptr;
    HWND Button3 = nullptr;
    HWND DirectoryListBox1 = nullptr;
    HWND Button4 = nullptr;
    HWND RichEdit1 = nullptr;
    HWND Button5 = nullptr;
    HWND Label1 = nullptr;
    HWND Button6 = nullptr;
    bool AbortRequested = false;

    // Shows a fetched text in RichEdit1, as rich text when it is.
    void showFetchedText(const std::string& text) override;

protected:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void createControls();
    void onCommand(int id);

    Win32UiServices& ui_;
    const settings::Settings& settings_;
    FormFont font_{10};
    transfer::FtpTransfers FTPClient;
};

// Loads the system's common controls (visual styles, progress bars) and its
// rich-edit control, once, before any window is made.
void initialiseControls();

} // namespace qvn::win32
