#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "ui/UiServices.h"

namespace qvn::gui {

class TProgressForm;
class TransferProgressBox;

// The user interface of the GUI: Qt message boxes (a question's facts under
// its text, a "Show details" part for a detail text) and dialogs, parented to
// the main window once there is one. Closing the main window while a command
// runs cancels the command (its transfer or archive run), and the program
// ends once the command has unwound.
class QtUiServices : public ui::UiServices {
public:
    explicit QtUiServices(std::string title);
    ~QtUiServices() override;

    void setMainWindow(QWidget* window);

    ui::Answer messageBox(const ui::MessageBoxRequest& request) override;
    std::optional<std::string> inputBox(const ui::InputBoxRequest& request) override;
    std::optional<std::string> openFileDialog() override;
    void processMessages() override;
    void beep() override;
    // A TProgressForm captioned with the title, centred on the main window.
    std::unique_ptr<ui::ProgressDialog> createProgressDialog(ui::ProgressDialog::CancelListener onCancel) override;
    // A TransferProgressBox owned by the main window.
    std::unique_ptr<ui::TransferProgress> beginTransferProgress() override;

private:
    class CloseWatcher;
    QWidget* dialogParent() const;
    // The main window was closed: a running command is cancelled and the
    // program ends after it.
    void mainWindowClosed();

    QWidget* mainWindow_ = nullptr;
    std::unique_ptr<CloseWatcher> closeWatcher_;
    QPointer<TransferProgressBox> transferBox_;
    QPointer<TProgressForm> progressForm_;
};

} // namespace qvn::gui
