#include "ui/UiServices.h"

namespace qvn::ui {

void UiServices::showMessage(const std::string& text, const std::string& detail)
{
    messageBox({text, {}, Buttons::Ok, Icon::None, Answer::Ok, detail});
}

void UiServices::showError(const std::string& text)
{
    messageBox({text, {}, Buttons::Ok, Icon::Error, Answer::Ok});
}

} // namespace qvn::ui
