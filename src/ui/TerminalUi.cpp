/*
 * Plays the boxes as text. A message box prints its request, and readAnswer turns a typed letter
 * into an Answer through the table from choicesOf; inputBox reads a whole line instead. Transfer
 * progress writes through line_, which messageBox ends before it prints, so the box does not start
 * on a half-written progress line.
 */
#include "ui/TerminalUi.h"

#include "platform/Terminal.h"
#include "ui/TerminalProgress.h"
#include "ui/TerminalTransferProgress.h"

#include <istream>
#include <ostream>
#include <utility>
#include <vector>

namespace qvn::ui {

namespace {

// The key is in lower case, because readAnswer lowers what was typed before comparing.
struct Choice {
    Answer answer;
    const char* label;
    char key;
};

// The order here is the order in the prompt. "Yes to all" answers to "a", since "y" is taken by
// Yes.
std::vector<Choice> choicesOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return {{Answer::Ok, "OK", 'o'}};
    case Buttons::OkCancel:
        return {{Answer::Ok, "OK", 'o'}, {Answer::Cancel, "Cancel", 'c'}};
    case Buttons::YesNo:
        return {{Answer::Yes, "Yes", 'y'}, {Answer::No, "No", 'n'}};
    case Buttons::YesNoCancel:
        return {{Answer::Yes, "Yes", 'y'}, {Answer::No, "No", 'n'}, {Answer::Cancel, "Cancel", 'c'}};
    case Buttons::YesYesToAllNoCancel:
        return {{Answer::Yes, "Yes", 'y'},
                {Answer::YesToAll, "Yes to all", 'a'},
                {Answer::No, "No", 'n'},
                {Answer::Cancel, "Cancel", 'c'}};
    }
    return {};
}

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

TerminalUi::TerminalUi(std::string title, std::istream& in, std::ostream& out, std::ostream& err, bool interactive)
    : UiServices(std::move(title)), in_(in), out_(out), err_(err), line_(err), interactive_(interactive)
{
}

Answer TerminalUi::messageBox(const MessageBoxRequest& request)
{
    line_.end();
    std::ostream& stream = request.icon == Icon::Error ? err_ : out_;
    stream << captionOf(request.caption) << ": " << request.text << '\n';
    if (!request.facts.empty())
        stream << request.facts << '\n';
    stream.flush();
    if (!request.detail.empty()) {
        err_ << request.detail << '\n';
        err_.flush();
    }
    // With nothing to choose, no input is read, so a plain message neither waits nor uses up a
    // line.
    if (request.buttons == Buttons::Ok)
        return Answer::Ok;
    return readAnswer(request.buttons, request.defaultButton);
}

Answer TerminalUi::readAnswer(Buttons buttons, Answer defaultButton)
{
    const std::vector<Choice> choices = choicesOf(buttons);
    std::string prompt;
    for (const Choice& choice : choices) {
        if (!prompt.empty())
            prompt += " / ";
        prompt += std::string("[") + choice.key + "] " + choice.label;
        if (choice.answer == defaultButton)
            prompt += " (default)";
    }
    // Asks again until the first letter matches; "Nope" counts as "n". An empty line, the end of
    // input and a non-interactive run all take the default, so none of them can keep the loop
    // going.
    while (true) {
        out_ << prompt << "? ";
        out_.flush();
        // The prompt is printed all the same, and the line break stands in for the Enter nobody
        // types.
        if (!interactive_) {
            out_ << '\n';
            return defaultButton;
        }
        std::string line;
        if (!std::getline(in_, line))
            return defaultButton;
        if (line.empty())
            return defaultButton;
        for (const Choice& choice : choices)
            if (lowerAscii(line.front()) == choice.key)
                return choice.answer;
    }
}

std::optional<std::string> TerminalUi::inputBox(const InputBoxRequest& request)
{
    out_ << captionOf(request.caption) << '\n' << request.prompt << " [" << request.initialText << "]: ";
    out_.flush();
    std::string line;
    {
        // The guard lives only in this block, around the read, and goes on the early return as
        // well.
        const std::optional<platform::EchoOff> echoOff = request.secret && interactive_ ? std::make_optional<platform::EchoOff>() : std::nullopt;
        if (!std::getline(in_, line))
            return std::nullopt;
        // With echo off the user's Enter does not show either, so the line is ended here.
        if (echoOff && echoOff->active())
            out_ << '\n';
    }
    // getline removes only the "\n" of a CR LF ending. Done before the empty test, so that a lone
    // "\r" counts as an empty line.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty())
        return request.initialText;
    // The limit counts bytes; zero or less means no limit.
    if (request.maxLength > 0 && line.size() > static_cast<std::size_t>(request.maxLength))
        line.resize(static_cast<std::size_t>(request.maxLength));
    return line;
}

void TerminalUi::beep()
{
    out_ << '\a';
    out_.flush();
}

namespace {

// The progress dialog of a terminal that shows no progress.
class SilentProgress : public ProgressDialog {
public:
    void show() override {}
    void hide() override {}
    void showFileName(const std::string&) override {}
    void setProgressMax(int) override {}
    void setProgressPosition(int) override {}
};

} // namespace

// The listener is dropped, as neither dialog has a button to run it.
std::unique_ptr<ProgressDialog> TerminalUi::createProgressDialog(ProgressDialog::CancelListener)
{
    if (platform::isTerminal(platform::StandardStream::Error))
        return std::make_unique<TerminalProgress>(err_);
    return std::make_unique<SilentProgress>();
}

std::unique_ptr<TransferProgress> TerminalUi::beginTransferProgress()
{
    // The object is made even without a terminal, because it also catches Ctrl-C. It holds the
    // address of line_, so it must not outlive this UI.
    return std::make_unique<TerminalTransferProgress>(platform::isTerminal(platform::StandardStream::Error) ? &line_ : nullptr);
}

bool standardInputIsTerminal()
{
    return platform::isTerminal(platform::StandardStream::Input);
}

} // namespace qvn::ui
