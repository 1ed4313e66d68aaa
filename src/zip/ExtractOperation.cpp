/*
 * Carries out an extraction: checks the preconditions, loads the engine, moves to the destination
 * folder and runs the engine on a block built for it. Unmet preconditions return 0, with a message
 * unless the archive merely has no entries, while load and engine failures are raised.
 */
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "zip/Engines.h"
#include "zip/EngineRun.h"
#include "zip/ExecBlocks.h"
#include "zip/Format.h"
#include "zip/Messages.h"
#include "zip/PathUtils.h"
#include "zip/TZip.h"

namespace qvn::zip {

namespace {

// ExtractBaseDir with a trailing "\"; without one, the archive's own folder,
// or the current directory for an archive name without a folder part.
std::string destinationOf(const TZip& zip)
{
    if (!zip.ExtractBaseDir.empty())
        return AddTrailingBackslash(zip.ExtractBaseDir);
    const std::string archiveFolder = platform::extractFilePath(zip.ZipFileName);
    return AddTrailingBackslash(archiveFolder.empty() ? platform::getCurrentDir() : archiveFolder);
}

} // namespace

std::int32_t TZip::Extract()
{
    // Built ahead of the checks, so a refused extraction also clears the cancel flag and failure
    // of the previous run.
    EngineRun run(*this);
    if (FileInfos.empty())
        return 0;
    if (EOCH.ThisDiskNumber > 0) {
        informUser(*this, msg::MultiDiskRefused);
        return 0;
    }
    if (!ExtractBaseDir.empty() && !platform::directoryExists(ExtractBaseDir)) {
        informUser(*this, format(msg::MissingDestination, ExtractBaseDir));
        return 0;
    }
    if (!engines_.LoadUnzDll())
        unableToLoad("UnzDll.dll");

    // Worked out before the directory change, because it may itself depend on the current
    // directory.
    const std::string destination = destinationOf(*this);
    platform::changeDir(destination);
    std::int32_t result = 0;
    {
        UnzRunBlock block(run, destination);
        result = run.execute(true, [&] { return engines_.UnzDllExec(block.params()); });
    }
    // Raises before the list is cleared, so FileSpecs survives a failed run.
    run.raiseFailure(result);
    FileSpecs.clear();
    return result;
}

} // namespace qvn::zip
