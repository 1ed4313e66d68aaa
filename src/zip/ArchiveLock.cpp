/*
 * Takes an archive's lock file, trying again at short intervals until the wait is over. The
 * constructor either returns with the lock or throws.
 */
#include "zip/ArchiveLock.h"

#include <thread>

#include "engines/EngineAbi.h"
#include "platform/Error.h"
#include "zip/Format.h"
#include "zip/Messages.h"
#include "zip/TZip.h"
#include "zip/ZipException.h"

namespace qvn::zip {

namespace {

constexpr std::chrono::milliseconds Poll(50);

} // namespace

ArchiveLock::ArchiveLock(TZip& zip, std::chrono::milliseconds wait)
{
    const std::string& archive = zip.ZipFileName;
    // The steady clock keeps the wait right when the system's time is changed.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        try {
            lock_ = platform::LockFile::tryTake(archive + QVN_ARCHIVE_LOCK_SUFFIX);
        } catch (const platform::FileError& error) {
            throw ZipException(format(msg::FolderTakesNoNewFile, archive) + " " + systemErrorMessage(error.systemCode()),
                               error.systemCode(), archive);
        }
        // Tested before the deadline, so even a wait of zero makes one try.
        if (lock_)
            return;
        if (std::chrono::steady_clock::now() >= deadline)
            throw ZipException(format(msg::ArchiveInUse, archive), 0, archive);
        // Messages are handled between tries, so the windows keep repainting during the wait.
        zip.Ui().processMessages();
        std::this_thread::sleep_for(Poll);
    }
}

} // namespace qvn::zip
