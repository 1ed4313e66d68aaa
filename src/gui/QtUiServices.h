#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/UiServices.h"

namespace qvn::gui {

// The user interface of the GUI: Qt message boxes (with a "Show details"
// part for a detail text) and dialogs, parented to the main window once there
// is one.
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
    // A TransferProgressBox; closing the main window while it is up cancels
    // the transfer and ends the program.
    std::unique_ptr<ui::TransferProgress> beginTransferProgress() override;

    // Whether the main window was closed during a transfer: the program is
    // ending, and boxes are no longer shown.
    bool closing() const { return closing_; }

private:
    QWidget* dialogParent() const;

    QWidget* mainWindow_ = nullptr;
    QPointer<QWidget> transferBox_;
    bool closing_ = false;
};

} // namespace qvn::gui
