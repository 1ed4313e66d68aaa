/*
 * Answers the boxes of the code under test from a queue of expected steps. The expect calls append
 * to script_, and the box methods take the front step through next(), which reports a test failure
 * when the kinds differ. An unexpected box gets its default button or counts as cancelled, so the
 * code under test runs on, and the destructor reports the steps left over. Progress dialogs and
 * transfer recorders write into this same object, so it must outlive them.
 */
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace qvn::test {

namespace {

const char* kindName(int kind)
{
    // Indexed by the value of Kind, so the order must follow that enum: Kind::OpenFile is 2, the
    // open-file dialog. Kind is private to ScriptedUi, so its methods pass it as an int.
    static const char* const names[] = {"message box",       "input box",          "open-file dialog",
                                        "overwrite question", "password question", "damaged-file question",
                                        "replace-file question"};
    return names[kind];
}

} // namespace

ScriptedUi::ScriptedUi(std::string title) : UiServices(std::move(title)) {}

ScriptedUi::~ScriptedUi()
{
    // Each step left over is a failure of its own; only message steps carry a text.
    for (const Step& step : script_)
        ADD_FAILURE() << "expected " << kindName(static_cast<int>(step.kind)) << " never shown: \"" << step.text
                      << "\"";
}

ScriptedUi& ScriptedUi::expectMessage(std::string text, ui::Answer answer)
{
    script_.push_back({Kind::Message, std::move(text), answer, std::nullopt, {}, {}});
    return *this;
}

ScriptedUi& ScriptedUi::expectInput(std::optional<std::string> answer)
{
    script_.push_back({Kind::Input, {}, ui::Answer::Ok, std::move(answer), {}, {}});
    return *this;
}

ScriptedUi& ScriptedUi::expectInput(InputAnswer answer)
{
    // inputBox() prefers computeReply to the reply when it is set.
    script_.push_back({Kind::Input, {}, ui::Answer::Ok, std::nullopt, std::move(answer), {}});
    return *this;
}

ScriptedUi& ScriptedUi::expectOverwrite(ui::Answer answer)
{
    // No text is given, so only the kind of question is checked; a test can look at its contents
    // through questions().
    script_.push_back({Kind::Overwrite, {}, answer, std::nullopt, {}, {}});
    return *this;
}

ScriptedUi& ScriptedUi::expectDamagedFile(ui::Answer answer)
{
    script_.push_back({Kind::DamagedFile, {}, answer, std::nullopt, {}, {}});
    return *this;
}

ScriptedUi& ScriptedUi::expectReplaceFile(ui::Answer answer)
{
    script_.push_back({Kind::ReplaceFile, {}, answer, std::nullopt, {}, {}});
    return *this;
}

ScriptedUi& ScriptedUi::expectPassword(std::optional<std::string> answer)
{
    script_.push_back({Kind::Password, {}, ui::Answer::Ok, std::move(answer), {}, {}});
    return *this;
}

ScriptedUi& ScriptedUi::expectOpenFile(std::optional<std::string> pathText)
{
    script_.push_back({Kind::OpenFile, {}, ui::Answer::Ok, std::move(pathText), {}, {}});
    return *this;
}

ScriptedUi& ScriptedUi::whileShown(std::function<void()> action)
{
    // The action goes to the step added last, so this call belongs right after its expect call; a
    // second one replaces the action.
    if (script_.empty())
        ADD_FAILURE() << "whileShown without an expected box";
    else
        script_.back().action = std::move(action);
    return *this;
}

std::optional<ScriptedUi::Step> ScriptedUi::next(Kind kind, const std::string& shown)
{
    // On a mismatch the front step stays: with a message in front, an overwrite question is
    // reported as unexpected and the message still waits for a later box.
    if (script_.empty() || script_.front().kind != kind) {
        ADD_FAILURE() << "unexpected " << kindName(static_cast<int>(kind)) << ": \"" << shown << "\"";
        return std::nullopt;
    }
    Step step = script_.front();
    // Popped before the action runs, because the action may itself bring up a box, which then
    // takes the following step.
    script_.pop_front();
    if (step.action)
        step.action();
    return step;
}

ui::Answer ScriptedUi::messageBox(const ui::MessageBoxRequest& request)
{
    ui::MessageBoxRequest shown = request;
    shown.caption = captionOf(request.caption);
    // Recorded before next(), so that a whileShown() action already finds this box in messages().
    messages_.push_back(shown);
    const std::optional<Step> step = next(Kind::Message, request.text);
    if (!step)
        return request.defaultButton;
    // A wrong text is a failure, yet the step is used up and its answer is given.
    EXPECT_EQ(step->text, request.text) << "message box text";
    return step->answer;
}

std::optional<std::string> ScriptedUi::inputBox(const ui::InputBoxRequest& request)
{
    ui::InputBoxRequest shown = request;
    shown.caption = captionOf(request.caption);
    inputs_.push_back(shown);
    const std::optional<Step> step = next(Kind::Input, request.prompt);
    if (!step)
        return std::nullopt;
    return step->computeReply ? step->computeReply(shown) : step->reply;
}

ui::Answer ScriptedUi::answerQuestion(Kind kind, AskedQuestion question, const ui::MessageBoxRequest& box)
{
    questions_.push_back(std::move(question));
    const std::optional<Step> step = next(kind, box.text);
    // box supplies the text for the failure report and the default button for a question out of
    // turn.
    return step ? step->answer : box.defaultButton;
}

ui::Answer ScriptedUi::askOverwrite(const ui::OverwriteQuestion& question)
{
    return answerQuestion(Kind::Overwrite, question, ui::boxOf(question));
}

ui::Answer ScriptedUi::askDamagedFile(const ui::DamagedFileQuestion& question)
{
    return answerQuestion(Kind::DamagedFile, question, ui::boxOf(question));
}

ui::Answer ScriptedUi::askReplaceFile(const ui::ReplaceFileQuestion& question)
{
    return answerQuestion(Kind::ReplaceFile, question, ui::boxOf(question));
}

std::optional<std::string> ScriptedUi::askPassword(const ui::PasswordQuestion& question)
{
    // The answer is a text and not a button, so this does the work of answerQuestion() itself.
    questions_.push_back(question);
    const std::optional<Step> step = next(Kind::Password, ui::boxOf(question).prompt);
    return step ? step->reply : std::nullopt;
}

std::optional<std::string> ScriptedUi::openFileDialog()
{
    const std::optional<Step> step = next(Kind::OpenFile, "open file");
    return step ? step->reply : std::nullopt;
}

// A progress dialog that writes what it is told to the log of its UI.
class ScriptedUi::Progress : public ui::ProgressDialog {
public:
    Progress(ScriptedUi& owner, CancelListener onCancel) : owner_(owner), onCancel_(std::move(onCancel))
    {
        owner_.progress_ = this;
        log("create");
    }
    ~Progress() override
    {
        // Cleared so that pressCancel() and progressDialogVisible() do not reach a freed dialog.
        owner_.progress_ = nullptr;
        log("free");
    }
    void show() override
    {
        visible_ = true;
        log("show");
    }
    void hide() override
    {
        visible_ = false;
        log("hide");
    }
    void showFileName(const std::string& name) override { log("name " + name); }
    void setProgressMax(int maximum) override { log("max " + std::to_string(maximum)); }
    void setProgressPosition(int position) override { log("position " + std::to_string(position)); }

    // The Cancel button: the listener runs, then the dialog hides.
    void cancel()
    {
        // The log shows "cancel", then whatever the listener causes, then "hide". The listener
        // must leave the dialog alive, since hide() runs on it afterwards.
        log("cancel");
        if (onCancel_)
            onCancel_();
        hide();
    }
    bool visible() const { return visible_; }

private:
    void log(std::string entry) { owner_.progressLog_.push_back(std::move(entry)); }

    ScriptedUi& owner_;
    CancelListener onCancel_;
    bool visible_ = false;
};

std::unique_ptr<ui::ProgressDialog> ScriptedUi::createProgressDialog(ui::ProgressDialog::CancelListener onCancel)
{
    return std::make_unique<Progress>(*this, std::move(onCancel));
}

bool ScriptedUi::progressDialogVisible() const
{
    return progress_ != nullptr && progress_->visible();
}

bool ScriptedUi::pressCancel()
{
    // A hidden dialog can be cancelled too: only its existence is tested.
    if (progress_ == nullptr)
        return false;
    progress_->cancel();
    return true;
}

std::unique_ptr<ui::TransferProgress> ScriptedUi::beginTransferProgress()
{
    // Counts the updates and notes the phases; each update also stands for
    // a round of message pumping, in which the user may press Cancel.
    class Recorder : public ui::TransferProgress {
    public:
        explicit Recorder(ScriptedUi& owner) : owner_(owner) {}
        void update(const ui::TransferStatus& status) override
        {
            ++owner_.transferUpdates_;
            auto& phases = owner_.transferPhases_;
            // Phases arriving as A, A, B, A are stored as A, B, while the count reaches 4. Both
            // carry on over later transfers.
            if (std::find(phases.begin(), phases.end(), status.phase) == phases.end())
                phases.push_back(status.phase);
            // Once set, cancelled_ stays set for this recorder; the next transfer gets a fresh
            // one.
            if (owner_.cancelTransferWhen && owner_.cancelTransferWhen(status))
                cancelled_ = true;
        }
        bool cancelRequested() const override { return cancelled_; }

    private:
        ScriptedUi& owner_;
        bool cancelled_ = false;
    };
    return std::make_unique<Recorder>(*this);
}

void ScriptedUi::processMessages()
{
    // Counted first, so the callback sees the current call in pumps(): 1 on the first.
    ++pumps_;
    if (onProcessMessages)
        onProcessMessages();
}

} // namespace qvn::test
