#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/UiServices.h"

namespace qvn::test {

// UI services for tests: every box is recorded, and answered from a script of
// expected interactions in order. A box the script does not expect, or a
// script left unconsumed at the end, fails the test.
class ScriptedUi : public ui::UiServices {
public:
    explicit ScriptedUi(std::string title = "qvnlink");
    ~ScriptedUi() override;

    // The next box must be a message box with this text; it is answered so.
    ScriptedUi& expectMessage(std::string text, ui::Answer answer = ui::Answer::Ok);
    // The next box must be an input box; it is answered with the text, or
    // cancelled with nullopt.
    ScriptedUi& expectInput(std::optional<std::string> answer);
    // The next box must be an input box; the function answers it from what
    // the box shows (nullopt: Cancel).
    using InputAnswer = std::function<std::optional<std::string>(const ui::InputBoxRequest&)>;
    ScriptedUi& expectInput(InputAnswer answer);
    // The next box must be a question of the given type; it is answered so.
    ScriptedUi& expectOverwrite(ui::Answer answer);
    ScriptedUi& expectDamagedFile(ui::Answer answer);
    ScriptedUi& expectReplaceFile(ui::Answer answer);
    // The next box must be a password question; it is answered with the
    // text, or cancelled with nullopt.
    ScriptedUi& expectPassword(std::optional<std::string> answer);
    // The next box must be the open-file dialog; it gives this path text.
    ScriptedUi& expectOpenFile(std::optional<std::string> pathText);
    // What the user does while the last expected box is open, before
    // answering it (change a disk, press another button).
    ScriptedUi& whileShown(std::function<void()> action);

    ui::Answer messageBox(const ui::MessageBoxRequest& request) override;
    std::optional<std::string> inputBox(const ui::InputBoxRequest& request) override;
    ui::Answer askOverwrite(const ui::OverwriteQuestion& question) override;
    std::optional<std::string> askPassword(const ui::PasswordQuestion& question) override;
    ui::Answer askDamagedFile(const ui::DamagedFileQuestion& question) override;
    ui::Answer askReplaceFile(const ui::ReplaceFileQuestion& question) override;
    std::optional<std::string> openFileDialog() override;
    void processMessages() override;
    void beep() override { ++beeps_; }
    std::unique_ptr<ui::ProgressDialog> createProgressDialog(ui::ProgressDialog::CancelListener onCancel) override;

    // What the progress dialogs were told, in order: "create", "show",
    // "hide", "name <text>", "max <n>", "position <n>", "cancel", "free".
    const std::vector<std::string>& progressLog() const { return progressLog_; }
    // Whether a progress dialog exists and is shown.
    bool progressDialogExists() const { return progress_ != nullptr; }
    bool progressDialogVisible() const;
    // Presses the Cancel button of the progress dialog that exists now (as a
    // user would between two pumped messages); false when there is none.
    bool pressCancel();
    std::unique_ptr<ui::TransferProgress> beginTransferProgress() override;

    // Every box shown, in order, with its caption resolved.
    const std::vector<ui::MessageBoxRequest>& messages() const { return messages_; }
    const std::vector<ui::InputBoxRequest>& inputs() const { return inputs_; }
    // A question asked, as its type.
    using AskedQuestion =
        std::variant<ui::OverwriteQuestion, ui::PasswordQuestion, ui::DamagedFileQuestion, ui::ReplaceFileQuestion>;
    // Every question asked, in order.
    const std::vector<AskedQuestion>& questions() const { return questions_; }
    template <class Question>
    const Question& question(std::size_t index) const
    {
        return std::get<Question>(questions_.at(index));
    }
    int beeps() const { return beeps_; }
    int pumps() const { return pumps_; }
    // Progress updates of transfers, and the phases they showed, each once
    // in the order first seen.
    int transferUpdates() const { return transferUpdates_; }
    const std::vector<std::string>& transferPhases() const { return transferPhases_; }
    // The Cancel button of the transfer progress box: pressed at the first
    // update for which the condition holds.
    std::function<bool(const ui::TransferStatus&)> cancelTransferWhen;
    bool scriptDone() const { return script_.empty(); }

    // Runs on every processMessages call: stands for what the user does while
    // a long command pumps messages.
    std::function<void()> onProcessMessages;

private:
    enum class Kind { Message, Input, OpenFile, Overwrite, Password, DamagedFile, ReplaceFile };
    struct Step {
        Kind kind;
        std::string text;
        ui::Answer answer = ui::Answer::Ok;
        std::optional<std::string> reply;
        InputAnswer computeReply;
        std::function<void()> action;
    };
    std::optional<Step> next(Kind kind, const std::string& shown);
    // Records a question and takes its step; the answer, or the default
    // button when the script did not expect it.
    ui::Answer answerQuestion(Kind kind, AskedQuestion question, const ui::MessageBoxRequest& box);
    class Progress;
    friend class Progress;

    std::deque<Step> script_;
    std::vector<ui::MessageBoxRequest> messages_;
    std::vector<ui::InputBoxRequest> inputs_;
    std::vector<AskedQuestion> questions_;
    std::vector<std::string> progressLog_;
    Progress* progress_ = nullptr;
    int beeps_ = 0;
    int pumps_ = 0;
    int transferUpdates_ = 0;
    std::vector<std::string> transferPhases_;
};

} // namespace qvn::test
