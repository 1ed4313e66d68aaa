#include "platform/FileSystem.h"
#include "zip/ArchiveLock.h"
#include "zip/Engines.h"
#include "zip/EngineRun.h"
#include "zip/ExecBlocks.h"
#include "zip/Messages.h"
#include "zip/RestorePoint.h"
#include "zip/TZip.h"

namespace qvn::zip {

namespace {

// AddBaseDir holds for one add: emptied on every way out.
class ClearedOnExit {
public:
    explicit ClearedOnExit(std::string& text) : text_(text) {}
    ~ClearedOnExit() { text_.clear(); }
    ClearedOnExit(const ClearedOnExit&) = delete;
    ClearedOnExit& operator=(const ClearedOnExit&) = delete;

private:
    std::string& text_;
};

} // namespace

bool TZip::addPreconditionsHold()
{
    if (ZipFileName.empty()) {
        informUser(*this, msg::NoArchiveOpen);
        return false;
    }
    if (FileSpecs.empty()) {
        informUser(*this, msg::NoFilesSelected);
        return false;
    }
    if (EOCH.ThisDiskNumber > 0) {
        informUser(*this, msg::MultiDiskRefused);
        return false;
    }
    return true;
}

std::int32_t TZip::Add()
{
    const ClearedOnExit baseDirForOneAdd(AddBaseDir);
    if (!addPreconditionsHold())
        return 0;
    const ArchiveLock lock(*this, LockWait);
    // Another run may have changed the archive since it was opened (or
    // removed the empty one it had made): the add starts from the archive
    // as it is now that nobody else adds to it.
    createIfMissing();
    ReadDirectory();
    // An archive this component created for the add and that the add leaves
    // empty goes again, so that no empty archive looks like a backup.
    const bool createdEmpty = createdArchive_ && FileInfos.empty() && EOCH.TotalEntries == 0;
    RestorePoint restorePoint(ZipFileName);
    std::int32_t result = 0;
    try {
        result = RunZipEngine();
    } catch (...) {
        // What the engine put in place is undone like a cancelled run. A run
        // that failed put nothing in place: an archive that differs now is
        // another program's, and it stays.
        if (engineReplacedArchive_)
            restorePoint.restore();
        if (createdEmpty && restorePoint.archiveIsTheKeptOne())
            platform::deleteFile(ZipFileName);
        throw;
    }
    if (CancelRequested() && engineReplacedArchive_) {
        restorePoint.restore();
        // The directory was read from what the engine wrote; read the
        // archive as it is again.
        ReadDirectory();
    }
    if (createdEmpty && (CancelRequested() || result == 0) && restorePoint.archiveIsTheKeptOne())
        platform::deleteFile(ZipFileName);
    return result;
}

std::int32_t TZip::RunZipEngine()
{
    if (!addPreconditionsHold())
        return 0;
    if (!engines_.LoadZipDll())
        unableToLoad("ZipDll.dll");

    EngineRun run(*this);
    engineReplacedArchive_ = false;
    std::int32_t result = 0;
    {
        ZipRunBlock block(run);
        result = run.execute(false, [&] { return engines_.ZipDllExec(block.params()); });
    }
    // A positive count is the engine's word that its archive is in place.
    engineReplacedArchive_ = result > 0;
    run.raiseFailure(result);
    FileSpecs.clear();
    if (result > 0) {
        ReadDirectory();
        raiseContentsChanged();
    }
    return result;
}

} // namespace qvn::zip
