/*
 * Keeps the state of one engine run and lends it to the TZip while the run lasts. An operation
 * constructs the run, calls execute() and then raiseFailure(); in between, the callback fills the
 * report through the small recording methods. Runs can nest, so they must end in the reverse order
 * of their start.
 */
#include "zip/EngineRun.h"

#include <exception>
#include <utility>

#include "zip/Checked.h"
#include "zip/Format.h"
#include "zip/Messages.h"
#include "zip/SkipReasons.h"
#include "zip/TZip.h"
#include "zip/ZipException.h"

namespace qvn::zip {

namespace {

// Frees the run's progress dialog on every way out.
class ProgressDialogOfRun {
public:
    explicit ProgressDialogOfRun(EngineRun& run) : run_(run) { run_.openProgressDialog(); }
    ~ProgressDialogOfRun() { run_.closeProgressDialog(); }
    ProgressDialogOfRun(const ProgressDialogOfRun&) = delete;
    ProgressDialogOfRun& operator=(const ProgressDialogOfRun&) = delete;

private:
    EngineRun& run_;
};

} // namespace

// The report is copied before running_ is switched to this run, and the outer run is remembered
// for the destructor.
EngineRun::EngineRun(TZip& zip) : zip_(zip), outer_(zip.running_), report_(zip.LastRun())
{
    report_.Cancelled = false;
    report_.Failure = nullptr;
    zip_.running_ = this;
}

EngineRun::~EngineRun()
{
    // Also reached when an error unwinds the operation, so the figures gathered up to then stay
    // readable.
    zip_.lastRun_ = std::move(report_);
    zip_.running_ = outer_;
}

std::int32_t EngineRun::execute(bool pumpBeforeRun, const std::function<std::int32_t()>& engine)
{
    if (!zip_.ShowProgressDialog)
        return engine();
    // The guard creates the dialog that the next line shows, and frees it even when the engine
    // call throws.
    const ProgressDialogOfRun dialog(*this);
    progressForm_->show();
    if (pumpBeforeRun)
        zip_.Ui().processMessages();
    return engine();
}

void EngineRun::raiseFailure(std::int32_t result)
{
    // The exchange empties the field, so the report handed to the TZip no longer holds the raised
    // error. A cancel alone, with a result of 0 or more, raises nothing.
    if (report_.Failure)
        std::rethrow_exception(std::exchange(report_.Failure, nullptr));
    if (result < 0)
        rangeCheckFailed();
}

void EngineRun::openProgressDialog()
{
    // The callback captures this run, so the dialog must not outlive it.
    progressForm_ = zip_.Ui().createProgressDialog([this] { requestCancel(); });
}

ui::ProgressDialog* EngineRun::dialog() const
{
    // Asked anew at each call: an event handler that clears ShowProgressDialog stops the updates
    // while the form still exists.
    return zip_.ShowProgressDialog ? progressForm_.get() : nullptr;
}

void EngineRun::startBatch(std::int32_t totalBytes)
{
    report_.TotalBytesInBatch = totalBytes;
    report_.BatchBytesDone = 0;
    report_.SkippedCount = 0;
    report_.SkipCodeCount = 0;
    report_.SkippedFiles.clear();
    // Position units per byte: 131070 bytes give 0.5. An empty batch takes 1 to avoid dividing by
    // zero.
    report_.ProgressScale = totalBytes == 0 ? 1.0F : static_cast<float>(double{ProgressBarMax} / totalBytes);
}

void EngineRun::addBytesDone(std::int32_t amount)
{
    report_.BatchBytesDone = checkedAdd(report_.BatchBytesDone, amount);
}

void EngineRun::noteSkip(std::string name, std::int32_t value)
{
    report_.SkippedCount = checkedAdd(report_.SkippedCount, 1);
    report_.SkippedFiles.push_back({std::move(name), value});
    // SkippedCount covers every skip, SkipCodeCount just those whose value counts as a failure.
    if (SkipCountsAsFailure(value))
        report_.SkipCodeCount = checkedAdd(report_.SkipCodeCount, 1);
}

void EngineRun::keepFailure(std::exception_ptr failure)
{
    if (!report_.Failure)
        report_.Failure = std::move(failure);
}

void informUser(TZip& zip, const std::string& text)
{
    zip.Ui().messageBox({text, {}, ui::Buttons::Ok, ui::Icon::Information, ui::Answer::Ok});
}

void unableToLoad(const char* libraryName)
{
    throw ZipException(format(msg::UnableToLoad, "\"" + std::string(libraryName) + "\"."), 0, libraryName);
}

} // namespace qvn::zip
