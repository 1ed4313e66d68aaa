#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/ProgressDialog.h"
#include "ui/UiServices.h"
#include "zip/Events.h"
#include "zip/Records.h"
#include "zip/RunReport.h"

namespace qvn::zip {

class Engines;
class EngineRun;

// One ZIP archive at a time: its directory, read by the component itself, and
// the settings of the next add or extract, which the engine libraries carry
// out while the component answers their callback. It talks to the user only
// through the UI services, so it runs alike in the GUI, a terminal and tests.
class TZip {
public:
    static constexpr std::size_t MaxPasswordLength = 80;

    // Create: defaults as a new component has them; TempDir from
    // GetTempDirectory. engines: the libraries the runs use.
    explicit TZip(ui::UiServices& ui);
    TZip(ui::UiServices& ui, Engines& engines);
    // Destroy: frees the directory and releases both engine libraries (for
    // every TZip of the process; each loads them again on its next run).
    ~TZip();
    TZip(const TZip&) = delete;
    TZip& operator=(const TZip&) = delete;

    // Raises ZipException for more than 80 characters, keeping the old one.
    void SetPassword(const std::string& password);
    const std::string& Password() const { return Password_; }
    void ClearFileInfos() { FileInfos.clear(); }

    // Makes a file the archive, creating an empty one when it is missing, and
    // reads its directory; an empty name leaves the component without one.
    void OpenZipFile(const std::string& fileName);
    // Fills EOCH and FileInfos from ZipFileName.
    void ReadDirectory();

    // Adds the files that FileSpecs names; the engine's count, 0 when a
    // precondition stops it. The add holds the archive's lock (ArchiveLock)
    // for the whole run, waiting up to LockWait for another run's add, and
    // starts from the archive's directory as it is once it has the lock.
    // The archive is put back as it was on cancel, and on a failure after
    // the engine put its archive in place (a failure is raised as
    // ZipException); an archive that this component created and the add
    // leaves empty is removed.
    std::int32_t Add();
    // Checks, loads ZipDll and runs it on a block built from the settings.
    std::int32_t RunZipEngine();
    // Extracts the members FileSpecs names (all when empty) into
    // ExtractBaseDir; the engine's count, 0 when a precondition stops it.
    std::int32_t Extract();

    ui::UiServices& Ui() const { return ui_; }

    // The run going on, or the last one once it has ended (an empty report
    // before the first). The counters keep their values after the run.
    const RunReport& LastRun() const;
    // The run's state under the component's own names.
    bool CancelRequested() const { return LastRun().Cancelled; }
    std::int32_t SkipCodeCount() const { return LastRun().SkipCodeCount; }
    float ProgressScale() const { return LastRun().ProgressScale; }
    const std::string& CurrentFileName() const { return LastRun().CurrentFileName; }
    std::int32_t BatchCount() const { return LastRun().BatchCount; }
    std::int32_t TotalBytesInBatch() const { return LastRun().TotalBytesInBatch; }
    std::int32_t BatchBytesDone() const { return LastRun().BatchBytesDone; }
    std::int32_t SkippedCount() const { return LastRun().SkippedCount; }
    // The progress dialog of the run going on, while it shows one.
    ui::ProgressDialog* ProgressForm() const;
    // Stops the run going on at the engine's next callback, as the progress
    // dialog's Cancel does; nothing when no run is going on.
    void RequestCancel();

    // The component's settings and directory, as callers and the engine
    // callback use them.
    std::string ZipFileName;
    std::string TempDir;
    std::vector<TFileInfo> FileInfos;
    std::vector<std::string> FileSpecs;
    TEOCHInfo EOCH;
    bool ShowProgressDialog = true;
    TNotifyEvent OnContentsChanged;
    std::string AddBaseDir;
    std::uint8_t AddOptions = 2;
    std::int32_t AddLevel = 9; // deflate level of the next add, 0 (store) to 12
    // How long an add waits for another run's add to the same archive.
    std::chrono::milliseconds LockWait{30000};
    std::string ExtractBaseDir;
    std::uint8_t ExtractOptions = 1;
    bool ExtractTestOnly = false; // the next extract checks the members and writes nothing
    TZEDBeginFileEvent OnZEDBeginFileEvent;
    TProgressEvent OnZEDProgressEvent;
    TZEDEndBatchEvent OnZEDEndBatchEvent;
    TProgressEvent OnMergeProgress; // declared for users; nothing raises it
    TProgressEvent OnSpanProgress;  // declared for users; nothing raises it

private:
    friend class EngineRun;

    void raiseContentsChanged();
    // The preconditions of an add, each refusal shown with its message.
    bool addPreconditionsHold();
    // Creates the empty archive when ZipFileName names no file.
    void createIfMissing();

    ui::UiServices& ui_;
    Engines& engines_;
    std::string Password_;
    bool createdArchive_ = false;        // this component created the open archive
    bool engineReplacedArchive_ = false; // the last add's engine put its archive in place
    EngineRun* running_ = nullptr;       // the run going on
    RunReport lastRun_;                  // the last run that ended
};

} // namespace qvn::zip
