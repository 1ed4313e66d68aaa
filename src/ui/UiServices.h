#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ui/Boxes.h"
#include "ui/ProgressDialog.h"
#include "ui/Questions.h"
#include "ui/TransferProgress.h"

// The one way the core talks to the user. The GUI answers through widgets, the
// terminal modes through standard input and output, the tests from a script.
namespace qvn::ui {

class UiServices {
public:
    explicit UiServices(std::string title) : title_(std::move(title)) {}
    virtual ~UiServices() = default;
    UiServices(const UiServices&) = delete;
    UiServices& operator=(const UiServices&) = delete;

    // The application's title: captions every box that names no caption.
    const std::string& title() const { return title_; }

    // A modal message box; gives the button pressed (closing a box that has a
    // Cancel button gives Cancel).
    virtual Answer messageBox(const MessageBoxRequest& request) = 0;

    // A modal input box; the text entered on OK, nullopt on Cancel.
    virtual std::optional<std::string> inputBox(const InputBoxRequest& request) = 0;

    // The questions of an archive run and of the folder copy, each shown as
    // its box (boxOf, with the files' facts under the text) unless a UI
    // shows it otherwise. The button pressed, or the text entered.
    virtual Answer askOverwrite(const OverwriteQuestion& question);
    virtual std::optional<std::string> askPassword(const PasswordQuestion& question);
    virtual Answer askDamagedFile(const DamagedFileQuestion& question);
    virtual Answer askReplaceFile(const ReplaceFileQuestion& question);
    // Whether a password can be asked for at all: not where nobody can type
    // one (a terminal mode whose input is no terminal).
    virtual bool canAskForPassword() const { return true; }

    // The open-file dialog: no filter, no initial folder, a typed name need not
    // exist. The chosen file as a path text, nullopt when cancelled.
    virtual std::optional<std::string> openFileDialog() = 0;

    // Let pending window messages be handled (repaint, clicks) and return.
    virtual void processMessages() = 0;

    // The system's default beep.
    virtual void beep() = 0;

    // A new, hidden progress dialog for one archive run; onCancel runs when
    // the user presses its Cancel button.
    virtual std::unique_ptr<ProgressDialog> createProgressDialog(ProgressDialog::CancelListener onCancel) = 0;
    // The progress box of a network transfer, shown until it is destroyed;
    // its Cancel (or Ctrl-C on a terminal) is read through cancelRequested.
    virtual std::unique_ptr<TransferProgress> beginTransferProgress() = 0;

    // A plain box: the text, one OK button, no icon; the detail, when given,
    // tells why. Here and in the error box, secrets in use are masked.
    void showMessage(const std::string& text, const std::string& detail = {});
    // The error box of the default exception handler; the detail, when
    // given, says what the text does not (the file, the system's reason).
    void showError(const std::string& text, const std::string& detail = {});

    // Whether the user closed the main window while a command ran: the
    // command ends as cancelled, boxes are no longer shown (each gives the
    // answer that stops, see answerWhenClosing), and the program ends once the
    // command has unwound.
    bool closing() const { return closing_; }

protected:
    void setClosing() { closing_ = true; }
    // What a box answers once the program is closing: Cancel where the box
    // has it, else No, else its default button.
    static Answer answerWhenClosing(const MessageBoxRequest& request);

    // The caption a request asks for: its own, else the title.
    const std::string& captionOf(const std::string& requested) const
    {
        return requested.empty() ? title_ : requested;
    }

private:
    std::string title_;
    bool closing_ = false;
};

} // namespace qvn::ui
