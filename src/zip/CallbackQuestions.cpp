#include "zip/CallbackQuestions.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "zip/Format.h"
#include "zip/Messages.h"
#include "zip/OptionBits.h"
#include "zip/TZip.h"

namespace qvn::zip {

namespace {

constexpr int MaxPasswordEntry = 255;
constexpr std::int32_t NewPasswordWanted = 3;

void hideForQuestion(TZip& zip)
{
    if (ui::ProgressDialog* dialog = dialogOf(zip))
        dialog->hide();
}

void showAfterQuestion(TZip& zip)
{
    if (ui::ProgressDialog* dialog = dialogOf(zip); dialog != nullptr && !zip.CancelRequested)
        dialog->show();
}

ui::Answer ask(TZip& zip, std::string text, ui::Buttons buttons, ui::Icon icon, ui::Answer defaultButton)
{
    return zip.Ui().messageBox({std::move(text), {}, buttons, icon, defaultButton});
}

void writeRecordText(TZEDCallbackInfo& info, const std::string& text)
{
    const std::size_t length = std::min(text.size(), sizeof info.text - 1);
    std::memcpy(info.text, text.data(), length);
    info.text[length] = '\0';
}

} // namespace

void askPassword(TZip& zip, TZEDCallbackInfo& info)
{
    hideForQuestion(zip);
    const std::string prompt =
        info.value == NewPasswordWanted ? format(msg::NewPasswordPrompt, recordText(info)) : msg::RetryPasswordPrompt;
    const std::string entered = zip.Ui().inputBox({{}, prompt, {}, MaxPasswordEntry, true}).value_or(std::string());
    if (!entered.empty()) {
        writeRecordText(info, entered);
        info.flags = 1;
        if (info.value > 0)
            --info.value;
    } else {
        if (ask(zip, msg::NoPasswordEntered, ui::Buttons::YesNo, ui::Icon::Question, ui::Answer::Yes) !=
            ui::Answer::Yes)
            zip.CancelRequested = true;
        info.flags = 0;
        info.value = 0;
    }
    showAfterQuestion(zip);
}

void askAboutDamagedFile(TZip& zip, TZEDCallbackInfo& info)
{
    hideForQuestion(zip);
    switch (ask(zip, format(msg::MayBeCorrupted, recordText(info)), ui::Buttons::YesNoCancel, ui::Icon::Question,
                ui::Answer::No)) {
    case ui::Answer::Yes:
        info.flags = 1;
        break;
    case ui::Answer::No:
        info.flags = 0;
        break;
    default:
        zip.CancelRequested = true;
        break;
    }
    showAfterQuestion(zip);
}

void answerOverwriteQuery(TZip& zip, TZEDCallbackInfo& info)
{
    const std::uint8_t options = zip.ExtractOptions;
    const bool diskFileOlder = (info.flags & 1U) != 0;
    if (!hasBit(options, 0) && !hasBit(options, 1) && !hasBit(options, 3)) {
        info.value = 1;
        return;
    }
    if (hasBit(options, 0) || hasBit(options, 1)) {
        info.value = diskFileOlder ? 1 : 0;
        return;
    }

    hideForQuestion(zip);
    const ui::Answer answer =
        diskFileOlder ? ask(zip, format(msg::OlderThanZipped, recordText(info)), ui::Buttons::YesNoCancel,
                            ui::Icon::Information, ui::Answer::Yes)
                      : ask(zip, format(msg::NewerThanZipped, recordText(info)), ui::Buttons::YesNoCancel,
                            ui::Icon::Stop, ui::Answer::No);
    info.value = answer == ui::Answer::Yes ? 1 : 0;
    if (answer != ui::Answer::Yes && answer != ui::Answer::No)
        zip.CancelRequested = true;
    showAfterQuestion(zip);
}

} // namespace qvn::zip
