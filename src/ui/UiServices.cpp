/*
 * Turns each question into a box through boxOf and passes it to messageBox or inputBox, so a UI
 * that implements these two can put all four questions. Messages and errors take the same way,
 * with secrets masked in both text and detail.
 */
#include "ui/UiServices.h"

#include "platform/SecretMask.h"

namespace qvn::ui {

Answer UiServices::askOverwrite(const OverwriteQuestion& question)
{
    return messageBox(boxOf(question));
}

std::optional<std::string> UiServices::askPassword(const PasswordQuestion& question)
{
    return inputBox(boxOf(question));
}

Answer UiServices::askDamagedFile(const DamagedFileQuestion& question)
{
    return messageBox(boxOf(question));
}

Answer UiServices::askReplaceFile(const ReplaceFileQuestion& question)
{
    return messageBox(boxOf(question));
}

void UiServices::showMessage(const std::string& text, const std::string& detail)
{
    messageBox({platform::maskSecrets(text), {}, Buttons::Ok, Icon::None, Answer::Ok, platform::maskSecrets(detail)});
}

// Gives the answer that declines: Cancel where the box has it, else No. An OK box has neither and
// falls through to its default button.
Answer UiServices::answerWhenClosing(const MessageBoxRequest& request)
{
    switch (request.buttons) {
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
    case Buttons::YesYesToAllNoCancel:
        return Answer::Cancel;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::Ok:
        break;
    }
    return request.defaultButton;
}

void UiServices::showError(const std::string& text, const std::string& detail)
{
    messageBox({platform::maskSecrets(text), {}, Buttons::Ok, Icon::Error, Answer::Ok, platform::maskSecrets(detail)});
}

} // namespace qvn::ui
