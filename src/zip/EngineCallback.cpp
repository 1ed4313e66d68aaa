/*
 * Receives the engine's records during a run and turns each into work on the EngineRun that the
 * record's caller field points to. The message code selects a handler, which first updates the
 * run's report and then raises the TZip's event and moves the dialog from that report. Questions
 * go the other way, with the answer written into the same record. Errors and cancels both end up
 * as the run's Cancelled flag, from which the return value is formed, and the exception itself
 * waits in the report for raiseFailure.
 */
#include "zip/EngineCallback.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

#include "zip/CallbackQuestions.h"
#include "zip/Checked.h"
#include "zip/EngineRun.h"
#include "zip/Messages.h"
#include "zip/TZip.h"
#include "zip/ZipException.h"

namespace qvn::zip {

namespace {

// A float result truncated toward zero into the 32-bit integers; RangeError
// when it does not fit.
std::int32_t truncToInt32(double value)
{
    const double truncated = std::trunc(value);
    // The range test is negated so that a NaN, which fails both comparisons, is refused as well;
    // casting such a value would be undefined.
    if (!(truncated >= std::numeric_limits<std::int32_t>::min() &&
          truncated <= std::numeric_limits<std::int32_t>::max()))
        rangeCheckFailed();
    return static_cast<std::int32_t>(truncated);
}

void beginFile(EngineRun& run, const TZEDCallbackInfo& info)
{
    // The run takes the name first, since the event and the dialog both read it back from the
    // report.
    run.beginFile(recordText(info));
    TZip& zip = run.zip();
    const RunReport& report = run.report();
    if (zip.OnZEDBeginFileEvent)
        zip.OnZEDBeginFileEvent(zip, report.CurrentFileName, info.value, report.BatchCount, report.TotalBytesInBatch);
    if (ui::ProgressDialog* dialog = run.dialog())
        dialog->showFileName(report.CurrentFileName);
}

void progress(EngineRun& run, const TZEDCallbackInfo& info)
{
    // The event gets the amount of this record alone, while the dialog position comes from the sum
    // kept here.
    run.addBytesDone(info.value);
    TZip& zip = run.zip();
    const RunReport& report = run.report();
    if (zip.OnZEDProgressEvent)
        zip.OnZEDProgressEvent(zip, report.CurrentFileName, info.value, report.TotalBytesInBatch);
    if (ui::ProgressDialog* dialog = run.dialog()) {
        // With a batch of 1000 bytes the scale is about 65.535, so 500 bytes done give 32767.5,
        // truncated to position 32767.
        const double position =
            static_cast<double>(report.BatchBytesDone) * static_cast<double>(report.ProgressScale);
        dialog->setProgressPosition(truncToInt32(position));
    }
}

void endBatch(EngineRun& run)
{
    TZip& zip = run.zip();
    const RunReport& report = run.report();
    if (zip.OnZEDEndBatchEvent)
        zip.OnZEDEndBatchEvent(zip, report.SkippedCount, report.BatchCount, report.TotalBytesInBatch);
    // Hidden only; the dialog object lives on until execute() leaves its scope, so a further batch
    // can still use it.
    if (ui::ProgressDialog* dialog = run.dialog())
        dialog->hide();
}

void batchSize(EngineRun& run, const TZEDCallbackInfo& info)
{
    // startBatch computes the scale against ProgressBarMax, so the dialog's maximum has to be that
    // same constant.
    run.startBatch(info.value);
    if (ui::ProgressDialog* dialog = run.dialog())
        dialog->setProgressMax(EngineRun::ProgressBarMax);
}

void handleMessage(EngineRun& run, TZEDCallbackInfo& info)
{
    switch (info.messageCode) {
    case QVN_MSG_BEGIN_FILE:
        beginFile(run, info);
        break;
    case QVN_MSG_PROGRESS:
        progress(run, info);
        break;
    case QVN_MSG_END_BATCH:
        endBatch(run);
        break;
    case QVN_MSG_BATCH_COUNT:
        // startBatch leaves this count alone, so it may arrive before or after the batch size.
        run.setBatchCount(info.value);
        break;
    case QVN_MSG_BATCH_SIZE:
        batchSize(run, info);
        break;
    case QVN_MSG_PASSWORD:
        askPassword(run, info);
        break;
    case QVN_MSG_DAMAGED:
        askAboutDamagedFile(run, info);
        break;
    case QVN_MSG_OVERWRITE:
        answerOverwriteQuery(run, info);
        break;
    case QVN_MSG_SKIPPED:
        run.noteSkip(recordText(info), info.value);
        break;
    default:
        break; // traces and unknown codes
    }
}

// Keeps the first error of the run for the caller and stops the engine.
void failRun(EngineRun& run) noexcept
{
    // Works only inside a catch block, where current_exception() has an exception to return.
    run.keepFailure(std::current_exception());
    run.requestCancel();
}

// The engine's report that its run failed as a whole: raised as the run's
// error once the engine has returned, unless an error came first. Kept even
// after a cancel, so that the reason is not lost.
void noteRunFailure(EngineRun& run, const TZEDCallbackInfo& info)
{
    if (run.report().Failure)
        return;
    const std::string reason = recordText(info);
    run.keepFailure(std::make_exception_ptr(
        ZipException(reason.empty() ? msg::EngineRunFailed : reason, info.value, run.zip().ZipFileName)));
}

} // namespace

std::string recordText(const TZEDCallbackInfo& info)
{
    // The length is bounded by the field, so a text that fills it without a terminating zero is
    // not read past its end.
    return std::string(info.text, ::strnlen(info.text, sizeof info.text));
}

std::int32_t QVN_STDCALL EngineCallback(TZEDCallbackInfo* info)
{
    if (info == nullptr || info->caller == nullptr)
        return QVN_CALLBACK_STOP;
    EngineRun& run = *static_cast<EngineRun*>(info->caller);
    try {
        // Tested ahead of the cancel flag, which drops the other messages: after a cancel no
        // further event or question comes from here.
        if (info->messageCode == QVN_MSG_RUN_FAILED)
            noteRunFailure(run, *info);
        else if (!run.report().Cancelled)
            handleMessage(run, *info);
    } catch (...) {
        failRun(run);
    }
    // Settled before window messages are handled, so a Cancel clicked during that handling takes
    // effect at the engine's next call.
    const std::int32_t answer = run.report().Cancelled ? QVN_CALLBACK_STOP : QVN_CALLBACK_GO_ON;
    try {
        run.zip().Ui().processMessages();
    } catch (...) {
        failRun(run);
        return QVN_CALLBACK_STOP;
    }
    return answer;
}

} // namespace qvn::zip
