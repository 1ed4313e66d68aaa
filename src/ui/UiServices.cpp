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

void UiServices::showError(const std::string& text, const std::string& detail)
{
    messageBox({platform::maskSecrets(text), {}, Buttons::Ok, Icon::Error, Answer::Ok, platform::maskSecrets(detail)});
}

} // namespace qvn::ui
