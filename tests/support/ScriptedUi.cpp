#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

namespace qvn::test {

namespace {

const char* kindName(int kind)
{
    static const char* const names[] = {"message box", "input box", "open-file dialog"};
    return names[kind];
}

} // namespace

ScriptedUi::ScriptedUi(std::string title) : UiServices(std::move(title)) {}

ScriptedUi::~ScriptedUi()
{
    for (const Step& step : script_)
        ADD_FAILURE() << "expected " << kindName(static_cast<int>(step.kind)) << " never shown: \"" << step.text
                      << "\"";
}

ScriptedUi& ScriptedUi::expectMessage(std::string text, ui::Answer answer)
{
    script_.push_back({Kind::Message, std::move(text), answer, std::nullopt});
    return *this;
}

ScriptedUi& ScriptedUi::expectInput(std::optional<std::string> answer)
{
    script_.push_back({Kind::Input, {}, ui::Answer::Ok, std::move(answer)});
    return *this;
}

ScriptedUi& ScriptedUi::expectOpenFile(std::optional<std::string> pathText)
{
    script_.push_back({Kind::OpenFile, {}, ui::Answer::Ok, std::move(pathText)});
    return *this;
}

std::optional<ScriptedUi::Step> ScriptedUi::next(Kind kind, const std::string& shown)
{
    if (script_.empty() || script_.front().kind != kind) {
        ADD_FAILURE() << "unexpected " << kindName(static_cast<int>(kind)) << ": \"" << shown << "\"";
        return std::nullopt;
    }
    Step step = script_.front();
    script_.pop_front();
    return step;
}

ui::Answer ScriptedUi::messageBox(const ui::MessageBoxRequest& request)
{
    ui::MessageBoxRequest shown = request;
    shown.caption = captionOf(request.caption);
    messages_.push_back(shown);
    const std::optional<Step> step = next(Kind::Message, request.text);
    if (!step)
        return request.defaultButton;
    EXPECT_EQ(step->text, request.text) << "message box text";
    return step->answer;
}

std::optional<std::string> ScriptedUi::inputBox(const ui::InputBoxRequest& request)
{
    ui::InputBoxRequest shown = request;
    shown.caption = captionOf(request.caption);
    inputs_.push_back(shown);
    const std::optional<Step> step = next(Kind::Input, request.prompt);
    return step ? step->reply : std::nullopt;
}

std::optional<std::string> ScriptedUi::openFileDialog()
{
    const std::optional<Step> step = next(Kind::OpenFile, "open file");
    return step ? step->reply : std::nullopt;
}

std::unique_ptr<ui::TransferProgress> ScriptedUi::beginTransferProgress()
{
    // Counts the updates; each also stands for a round of message pumping.
    class Recorder : public ui::TransferProgress {
    public:
        explicit Recorder(ScriptedUi& owner) : owner_(owner) {}
        void update(const std::string&, std::int64_t) override { ++owner_.transferUpdates_; }

    private:
        ScriptedUi& owner_;
    };
    return std::make_unique<Recorder>(*this);
}

void ScriptedUi::processMessages()
{
    ++pumps_;
    if (onProcessMessages)
        onProcessMessages();
}

} // namespace qvn::test
