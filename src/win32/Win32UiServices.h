#pragma once

#include <windows.h>

#include "ui/UiServices.h"

namespace qvn::win32 {

class TProgressForm;
class TransferProgressBox;

// The user interface of the window on Windows: the system's message boxes
// (facts and reason as paragraphs under the text), the input box, the open
// dialog, the progress dialogs, owned by the main window once there is one.
// Names the engines give with "/" are shown with "\". Closing the main window
// while a command runs cancels the command's transfer or archive run.
class Win32UiServices : public ui::UiServices {
public:
    explicit Win32UiServices(std::string title);

    void setMainWindow(HWND window) { mainWindow_ = window; }

    // The main window was closed while a command runs: the command's
    // transfer or archive run is cancelled, and it asks nothing more.
    void closeDuringCommand();

    ui::Answer messageBox(const ui::MessageBoxRequest& request) override;
    std::optional<std::string> inputBox(const ui::InputBoxRequest& request) override;
    ui::Answer askOverwrite(const ui::OverwriteQuestion& question) override;
    std::optional<std::string> askPassword(const ui::PasswordQuestion& question) override;
    ui::Answer askDamagedFile(const ui::DamagedFileQuestion& question) override;
    // The open dialog starts in the current folder, the accepted types as
    // its filter.
    std::optional<std::string> openFileDialog() override;
    void processMessages() override;
    void beep() override;
    // A TProgressForm captioned with the title, centred on the main window.
    std::unique_ptr<ui::ProgressDialog> createProgressDialog(ui::ProgressDialog::CancelListener onCancel) override;
    // A TransferProgressBox owned by the main window.
    std::unique_ptr<ui::TransferProgress> beginTransferProgress() override;

private:
    // The window that owns the boxes: the transfer box while it is up, else
    // the main window.
    HWND boxOwner() const;

    HWND mainWindow_ = nullptr;
    TransferProgressBox* transferBox_ = nullptr;
    TProgressForm* progressForm_ = nullptr;
};

} // namespace qvn::win32
