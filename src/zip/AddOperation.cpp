#include <cerrno>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "zip/Engines.h"
#include "zip/EngineRun.h"
#include "zip/ExecBlocks.h"
#include "zip/Messages.h"
#include "zip/PathUtils.h"
#include "zip/TZip.h"

namespace qvn::zip {

namespace {

// The copy of the archive that a cancelled add puts back. Made before the
// run; deleted, with AddBaseDir emptied, on every way out.
class ArchiveCopy {
public:
    ArchiveCopy(std::string& addBaseDir, const std::string& archive)
        : addBaseDir_(addBaseDir), archive_(archive), copy_(MakeTempFileName())
    {
        taken_ = !copy_.empty() && platform::copyFile(archive_, copy_, false);
    }
    ~ArchiveCopy()
    {
        addBaseDir_.clear();
        if (!copy_.empty())
            platform::deleteFile(copy_);
    }
    ArchiveCopy(const ArchiveCopy&) = delete;
    ArchiveCopy& operator=(const ArchiveCopy&) = delete;

    // Puts the copy back over the archive, when one was taken; false when
    // that fails (errno set).
    bool restore() const { return !taken_ || platform::copyFile(copy_, archive_, false); }

private:
    std::string& addBaseDir_;
    std::string archive_;
    std::string copy_;
    bool taken_ = false;
};

} // namespace

std::int32_t TZip::Add()
{
    const ArchiveCopy copy(AddBaseDir, ZipFileName);
    std::int32_t result = 0;
    try {
        result = RunZipEngine();
    } catch (...) {
        // A run stopped by an error is undone like a cancelled one.
        if (CancelRequested)
            static_cast<void>(copy.restore());
        throw;
    }
    if (CancelRequested) {
        if (!copy.restore())
            throw platform::FileError("Cannot restore \"" + ZipFileName + "\". " + systemErrorMessage(errno), errno,
                                      ZipFileName);
        // The directory was read from what the engine wrote; read the
        // archive as it is again.
        if (result > 0)
            ReadDirectory();
    }
    return result;
}

std::int32_t TZip::RunZipEngine()
{
    if (ZipFileName.empty()) {
        informUser(*this, msg::NoArchiveOpen);
        return 0;
    }
    if (FileSpecs.empty()) {
        informUser(*this, msg::NoFilesSelected);
        return 0;
    }
    if (EOCH.ThisDiskNumber > 0) {
        informUser(*this, msg::MultiDiskRefused);
        return 0;
    }
    if (!engines_.LoadZipDll())
        unableToLoad("ZipDll.dll");

    CancelRequested = false;
    std::int32_t result = 0;
    {
        ZipRunBlock block(*this);
        result = runEngine(*this, false, [&] { return engines_.ZipDllExec(block.params()); });
    }
    FileSpecs.clear();
    if (result > 0) {
        ReadDirectory();
        raiseContentsChanged();
    }
    return result;
}

} // namespace qvn::zip
