#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "ui/TerminalTransferProgress.h"
#include "ui/UiServices.h"

namespace qvn::ui {

// The user interface of the command-line modes. A box prints its caption and
// text, and a question's facts under it; a question also prints its buttons and reads the answer, taking the
// default button when input is no terminal; a box's detail goes to the error
// stream, and an open progress line is ended first. An input box prints its caption,
// prompt and initial text in brackets and reads one line: an empty line keeps
// the initial text, end of input is Cancel. Without a terminal no password
// is asked for.
class TerminalUi : public UiServices {
public:
    TerminalUi(std::string title, std::istream& in, std::ostream& out, std::ostream& err, bool interactive);

    // The file the open-file dialog gives (the command line's argument).
    void setOpenFileAnswer(std::optional<std::string> pathText) { openFileAnswer_ = std::move(pathText); }

    Answer messageBox(const MessageBoxRequest& request) override;
    std::optional<std::string> inputBox(const InputBoxRequest& request) override;
    bool canAskForPassword() const override { return interactive_; }
    std::optional<std::string> openFileDialog() override { return openFileAnswer_; }
    void processMessages() override {}
    void beep() override;
    // Progress on the error stream when standard error is a terminal; no
    // Cancel button (the user interrupts the process instead).
    std::unique_ptr<ProgressDialog> createProgressDialog(ProgressDialog::CancelListener onCancel) override;
    // Transfer progress on the error stream when it is a terminal; Ctrl-C
    // cancels the transfer.
    std::unique_ptr<TransferProgress> beginTransferProgress() override;

private:
    Answer readAnswer(Buttons buttons, Answer defaultButton);

    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    TerminalLine line_;
    bool interactive_;
    std::optional<std::string> openFileAnswer_;
};

// Whether standard input is a terminal.
bool standardInputIsTerminal();


} // namespace qvn::ui
