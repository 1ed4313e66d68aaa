#pragma once

#include "ui/UiServices.h"

class QWidget;

namespace qvn::gui {

// The user interface of the GUI: Qt message boxes and dialogs, parented to
// the main window once there is one.
class QtUiServices : public ui::UiServices {
public:
    explicit QtUiServices(std::string title);

    void setMainWindow(QWidget* window) { mainWindow_ = window; }

    ui::Answer messageBox(const ui::MessageBoxRequest& request) override;
    std::optional<std::string> inputBox(const ui::InputBoxRequest& request) override;
    std::optional<std::string> openFileDialog() override;
    void processMessages() override;
    void beep() override;
    // A TProgressForm captioned with the title, centred on the main window.
    std::unique_ptr<ui::ProgressDialog> createProgressDialog(ui::ProgressDialog::CancelListener onCancel) override;
    std::unique_ptr<ui::TransferProgress> beginTransferProgress() override;

private:
    QWidget* mainWindow_ = nullptr;
};

} // namespace qvn::gui
