#include "zip/EngineCallback.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

#include "zip/CallbackQuestions.h"
#include "zip/Checked.h"
#include "zip/Messages.h"
#include "zip/SkipReasons.h"
#include "zip/TZip.h"
#include "zip/ZipException.h"

namespace qvn::zip {

namespace {

constexpr int ProgressBarMax = 65535;

// A float result truncated toward zero into the 32-bit integers; RangeError
// when it does not fit.
std::int32_t truncToInt32(double value)
{
    const double truncated = std::trunc(value);
    if (!(truncated >= std::numeric_limits<std::int32_t>::min() &&
          truncated <= std::numeric_limits<std::int32_t>::max()))
        rangeCheckFailed();
    return static_cast<std::int32_t>(truncated);
}

void beginFile(TZip& zip, const TZEDCallbackInfo& info)
{
    zip.CurrentFileName = recordText(info);
    if (zip.OnZEDBeginFileEvent)
        zip.OnZEDBeginFileEvent(zip, zip.CurrentFileName, info.value, zip.BatchCount, zip.TotalBytesInBatch);
    if (ui::ProgressDialog* dialog = dialogOf(zip))
        dialog->showFileName(zip.CurrentFileName);
}

void progress(TZip& zip, const TZEDCallbackInfo& info)
{
    zip.BatchBytesDone = checkedAdd(zip.BatchBytesDone, info.value);
    if (zip.OnZEDProgressEvent)
        zip.OnZEDProgressEvent(zip, zip.CurrentFileName, info.value, zip.TotalBytesInBatch);
    if (ui::ProgressDialog* dialog = dialogOf(zip)) {
        const double position = static_cast<double>(zip.BatchBytesDone) * static_cast<double>(zip.ProgressScale);
        dialog->setProgressPosition(truncToInt32(position));
    }
}

void endBatch(TZip& zip)
{
    if (zip.OnZEDEndBatchEvent)
        zip.OnZEDEndBatchEvent(zip, zip.SkippedCount, zip.BatchCount, zip.TotalBytesInBatch);
    if (ui::ProgressDialog* dialog = dialogOf(zip))
        dialog->hide();
}

void batchSize(TZip& zip, const TZEDCallbackInfo& info)
{
    zip.TotalBytesInBatch = info.value;
    zip.BatchBytesDone = 0;
    zip.SkippedCount = 0;
    zip.SkipCodeCount = 0;
    zip.SkippedFiles.clear();
    zip.ProgressScale = info.value == 0 ? 1.0F : static_cast<float>(double{ProgressBarMax} / info.value);
    if (ui::ProgressDialog* dialog = dialogOf(zip))
        dialog->setProgressMax(ProgressBarMax);
}

void skipNotice(TZip& zip, const TZEDCallbackInfo& info)
{
    zip.SkippedCount = checkedAdd(zip.SkippedCount, 1);
    zip.SkippedFiles.push_back({recordText(info), info.value});
    if (SkipCountsAsFailure(info.value))
        zip.SkipCodeCount = checkedAdd(zip.SkipCodeCount, 1);
}

void handleMessage(TZip& zip, TZEDCallbackInfo& info)
{
    switch (info.messageCode) {
    case QVN_MSG_BEGIN_FILE:
        beginFile(zip, info);
        break;
    case QVN_MSG_PROGRESS:
        progress(zip, info);
        break;
    case QVN_MSG_END_BATCH:
        endBatch(zip);
        break;
    case QVN_MSG_BATCH_COUNT:
        zip.BatchCount = info.value;
        break;
    case QVN_MSG_BATCH_SIZE:
        batchSize(zip, info);
        break;
    case QVN_MSG_PASSWORD:
        askPassword(zip, info);
        break;
    case QVN_MSG_DAMAGED:
        askAboutDamagedFile(zip, info);
        break;
    case QVN_MSG_OVERWRITE:
        answerOverwriteQuery(zip, info);
        break;
    case QVN_MSG_SKIPPED:
        skipNotice(zip, info);
        break;
    default:
        break; // traces and unknown codes
    }
}

// Keeps the first error of the run for the caller and stops the engine.
void failRun(TZip& zip) noexcept
{
    if (!zip.CallbackFailure)
        zip.CallbackFailure = std::current_exception();
    zip.CancelRequested = true;
}

// The engine's report that its run failed as a whole: raised as the run's
// error once the engine has returned, unless an error came first. Kept even
// after a cancel, so that the reason is not lost.
void noteRunFailure(TZip& zip, const TZEDCallbackInfo& info)
{
    if (zip.CallbackFailure)
        return;
    const std::string reason = recordText(info);
    zip.CallbackFailure = std::make_exception_ptr(
        ZipException(reason.empty() ? msg::EngineRunFailed : reason, info.value, zip.ZipFileName));
}

} // namespace

std::string recordText(const TZEDCallbackInfo& info)
{
    return std::string(info.text, ::strnlen(info.text, sizeof info.text));
}

ui::ProgressDialog* dialogOf(TZip& zip)
{
    return zip.ShowProgressDialog ? zip.ProgressForm.get() : nullptr;
}

std::int32_t QVN_STDCALL EngineCallback(TZEDCallbackInfo* info)
{
    if (info == nullptr || info->caller == nullptr)
        return QVN_CALLBACK_STOP;
    TZip& zip = *static_cast<TZip*>(info->caller);
    try {
        if (info->messageCode == QVN_MSG_RUN_FAILED)
            noteRunFailure(zip, *info);
        else if (!zip.CancelRequested)
            handleMessage(zip, *info);
    } catch (...) {
        failRun(zip);
    }
    const std::int32_t answer = zip.CancelRequested ? QVN_CALLBACK_STOP : QVN_CALLBACK_GO_ON;
    try {
        zip.Ui().processMessages();
    } catch (...) {
        failRun(zip);
        return QVN_CALLBACK_STOP;
    }
    return answer;
}

} // namespace qvn::zip
