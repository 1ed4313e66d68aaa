/*
 * Answers the questions an engine asks in the middle of a run. The text, flags and value of the
 * engine's record carry the question in and the reply out. When the user has to be asked, the
 * progress dialog is hidden, the UI services put the question, and the dialog comes back unless
 * the run has been cancelled. An answer that ends the run goes through requestCancel, apart from
 * what is written into the record.
 */
#include "zip/CallbackQuestions.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "zipformat/DosTime.h"
#include "platform/FileSearch.h"
#include "zip/EngineRun.h"
#include "zip/Messages.h"
#include "zip/OptionBits.h"
#include "zip/PathUtils.h"
#include "zip/TZip.h"

namespace qvn::zip {

namespace {

constexpr std::int32_t NewPasswordWanted = 3;

void hideForQuestion(const EngineRun& run)
{
    if (ui::ProgressDialog* dialog = run.dialog())
        dialog->hide();
}

void showAfterQuestion(const EngineRun& run)
{
    // A cancelled run keeps its dialog hidden, as a question may just have ended it.
    if (ui::ProgressDialog* dialog = run.dialog(); dialog != nullptr && !run.report().Cancelled)
        dialog->show();
}

// The size and time of the file the engine would overwrite: the entry's
// path under the destination, which the run made the current directory.
std::optional<ui::FileFacts> diskFileFacts(const std::string& entryName)
{
    if (const std::optional<platform::SearchRec> found = platform::findFile(SlashesToBackslashes(entryName)))
        return ui::FileFacts{found->size, found->modified};
    return std::nullopt;
}

// The size and time of the entry in the open archive's directory.
std::optional<ui::FileFacts> archivedFacts(const TZip& zip, const std::string& entryName)
{
    // The directory's names are compared in their backslash form, so the engine's "docs/a.txt" is
    // looked up as "docs\a.txt". The first equal name counts.
    const std::string stored = SlashesToBackslashes(entryName);
    for (const TFileInfo& info : zip.FileInfos)
        if (info.nameText() == stored)
            return ui::FileFacts{info.UncompressedSize, zipformat::dosDateTimeToTime(info.LastModDate, info.LastModTime)};
    return std::nullopt;
}

void writeRecordText(TZEDCallbackInfo& info, const std::string& text)
{
    // One byte is kept for the NUL: of the 512 bytes 511 can hold text, and a longer one is cut.
    const std::size_t length = std::min(text.size(), sizeof info.text - 1);
    std::memcpy(info.text, text.data(), length);
    info.text[length] = '\0';
}

} // namespace

void askPassword(EngineRun& run, TZEDCallbackInfo& info)
{
    TZip& zip = run.zip();
    // Where nobody can type a password, none is asked for: the engine skips
    // the file and says why (a password given was wrong, or none was).
    if (!zip.Ui().canAskForPassword()) {
        info.flags = 0;
        info.value = 0;
        return;
    }
    hideForQuestion(run);
    // A dismissed box and an empty entry are treated alike: both become an empty string.
    const std::string entered =
        zip.Ui().askPassword({recordText(info), info.value == NewPasswordWanted}).value_or(std::string());
    if (!entered.empty()) {
        writeRecordText(info, entered);
        // The value goes down with each password entered, from 3 to 2 for example, so that only a
        // value of 3 is shown as a first try. It stops at 0.
        info.flags = 1;
        if (info.value > 0)
            --info.value;
    } else {
        // Yes goes on without a password; any other answer cancels the run. The record gets zeros
        // either way.
        if (zip.Ui().messageBox({msg::NoPasswordEntered, {}, ui::Buttons::YesNo, ui::Icon::Question,
                                 ui::Answer::Yes}) != ui::Answer::Yes)
            run.requestCancel();
        info.flags = 0;
        info.value = 0;
    }
    showAfterQuestion(run);
}

void askAboutDamagedFile(EngineRun& run, TZEDCallbackInfo& info)
{
    TZip& zip = run.zip();
    hideForQuestion(run);
    switch (zip.Ui().askDamagedFile({recordText(info)})) {
    case ui::Answer::Yes:
        info.flags = 1;
        break;
    case ui::Answer::No:
        info.flags = 0;
        break;
    // Neither yes nor no: the flags stay as the engine sent them and the run is cancelled.
    default:
        run.requestCancel();
        break;
    }
    showAfterQuestion(run);
}

void answerOverwriteQuery(EngineRun& run, TZEDCallbackInfo& info)
{
    TZip& zip = run.zip();
    const std::uint8_t options = zip.ExtractOptions;
    const bool diskFileOlder = (info.flags & 1U) != 0;
    // With bits 0, 1 and 3 all clear, the file is overwritten without a question.
    if (!hasBit(options, 0) && !hasBit(options, 1) && !hasBit(options, 3)) {
        info.value = 1;
        return;
    }
    // Bits 0 and 1 win over bit 3: with 0 and 3 both set nobody is asked, and the file is
    // overwritten only when the one on disk is older.
    if (hasBit(options, 0) || hasBit(options, 1)) {
        info.value = diskFileOlder ? 1 : 0;
        return;
    }

    hideForQuestion(run);
    const std::string name = recordText(info);
    const ui::Answer answer =
        zip.Ui().askOverwrite({name, diskFileOlder, diskFileFacts(name), archivedFacts(zip, name)});
    // Anything but yes keeps the file on disk, so an answer that cancels the run does not
    // overwrite it either.
    info.value = answer == ui::Answer::Yes ? 1 : 0;
    if (answer != ui::Answer::Yes && answer != ui::Answer::No)
        run.requestCancel();
    showAfterQuestion(run);
}

} // namespace qvn::zip
