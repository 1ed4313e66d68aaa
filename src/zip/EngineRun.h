#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "ui/ProgressDialog.h"
#include "zip/RunReport.h"

namespace qvn::zip {

class TZip;

// One add or extract run of a TZip: its progress dialog, its cancel flag, the
// figures of its batches and its failure. The engine's callback reaches it
// through the block's caller field. While it lives, the TZip reports it as
// its latest run; when it ends, its report stays with the TZip.
class EngineRun {
public:
    static constexpr int ProgressBarMax = 65535;

    // Starts from the figures of the TZip's last run, not cancelled.
    explicit EngineRun(TZip& zip);
    ~EngineRun();
    EngineRun(const EngineRun&) = delete;
    EngineRun& operator=(const EngineRun&) = delete;

    TZip& zip() const { return zip_; }
    const RunReport& report() const { return report_; }

    // Runs the engine, with the progress dialog when ShowProgressDialog asks
    // for it: created, shown (and pending messages handled once when
    // pumpBeforeRun), then freed whatever happens. The engine's result as it
    // returned it.
    std::int32_t execute(bool pumpBeforeRun, const std::function<std::int32_t()>& engine);
    // Raises what the run ended with: an error the callback met, or the
    // engine's report that the run failed (its reason); else a range error
    // for a negative result.
    void raiseFailure(std::int32_t result);

    // The progress dialog, whose Cancel requests the run's cancel.
    void openProgressDialog();
    void closeProgressDialog() { progressForm_.reset(); }
    ui::ProgressDialog* progressForm() const { return progressForm_.get(); }
    // The progress dialog when it is wanted and exists.
    ui::ProgressDialog* dialog() const;

    // What the callback keeps of the engine's messages.
    void requestCancel() { report_.Cancelled = true; }
    void beginFile(std::string name) { report_.CurrentFileName = std::move(name); }
    void setBatchCount(std::int32_t count) { report_.BatchCount = count; }
    // A new batch of this size: its figures start afresh.
    void startBatch(std::int32_t totalBytes);
    void addBytesDone(std::int32_t amount);
    void noteSkip(std::string name, std::int32_t value);
    // The first failure of the run is the one it raises.
    void keepFailure(std::exception_ptr failure);

private:
    TZip& zip_;
    EngineRun* outer_; // the run this one interrupts, if any
    RunReport report_;
    std::unique_ptr<ui::ProgressDialog> progressForm_;
};

// Shows a precondition's text: OK button, information icon, the title.
void informUser(TZip& zip, const std::string& text);

// The error for a library that would not load: Unable to load "ZipDll.dll".
[[noreturn]] void unableToLoad(const char* libraryName);

} // namespace qvn::zip
