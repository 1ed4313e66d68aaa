/*
 * Translates a TZip's settings into the blocks the engines read. The Init functions set the values
 * that need no storage; the block classes then copy the texts into their own members and point the
 * block's fields at those copies. Since the fields hold bare addresses, a block object has to
 * outlive the engine call made with it.
 */
#include "zip/ExecBlocks.h"

#include <cstdint>

#include "platform/FileSystem.h"
#include "zip/Checked.h"
#include "zip/EngineCallback.h"
#include "zip/EngineRun.h"
#include "zip/PathUtils.h"
#include "zip/OptionBits.h"
#include "zip/TZip.h"

namespace qvn::zip {

namespace {

// True is passed as -1, all bits set, rather than 1.
constexpr std::int32_t Flag(bool value)
{
    return value ? -1 : 0;
}

constexpr std::int32_t PasswordTries = 3;

// A text field: the string's address, or 0 for an empty string.
const char* TextOrNull(const std::string& text)
{
    return text.empty() ? nullptr : text.c_str();
}

} // namespace

void InitZipExecParams(TZipExecParams& params, EngineRun& run)
{
    const TZip& zip = run.zip();
    const std::uint8_t options = zip.AddOptions;
    params.caller = &run;
    params.version = QVN_ENGINE_BLOCK_VERSION;
    params.callback = &EngineCallback;
    params.encrypt = Flag(!zip.Password().empty());
    params.includeHidden = Flag(hasBit(options, 6));
    params.noFolderEntries = Flag(!hasBit(options, 4));
    params.quiet = -1;
    params.level = zip.AddLevel;
    // Folder names are dropped only when bits 2 and 3 are both clear; bit 2 also turns on
    // recursion.
    params.junkFolderNames = Flag(!hasBit(options, 2) && !hasBit(options, 3));
    params.recurse = hasBit(options, 2) ? 0xFFFF : 0;
    params.grow = -1;
    params.latestTime = Flag(hasBit(options, 7));
    params.update = Flag(hasBit(options, 1));
    // Update wins over freshen: with bits 0 and 1 both set, update is -1 and freshen 0.
    params.freshen = Flag(hasBit(options, 0) && !hasBit(options, 1));
    params.check = QVN_ENGINE_BLOCK_CHECK;
    // This moves the whole process, not just the run, and nothing here moves it back.
    if (!zip.AddBaseDir.empty() && platform::directoryExists(zip.AddBaseDir))
        platform::changeDir(zip.AddBaseDir);
}

void InitUnzExecParams(TUnzExecParams& params, EngineRun& run)
{
    const TZip& zip = run.zip();
    const std::uint8_t options = zip.ExtractOptions;
    params.caller = &run;
    params.version = QVN_ENGINE_BLOCK_VERSION;
    params.callback = &EngineCallback;
    // At most one of the four overwrite modes is set: bit 0 goes before bit 1, bit 1 before bit 2,
    // and with none of them the user is asked. ExtractOptions 5 (bits 0 and 2) thus sets update
    // alone.
    params.neverOverwrite = Flag(hasBit(options, 2) && !hasBit(options, 0) && !hasBit(options, 1));
    params.testOnly = Flag(zip.ExtractTestOnly);
    params.verifyCrc = -1;
    params.update = Flag(hasBit(options, 0));
    params.freshen = Flag(hasBit(options, 1) && !hasBit(options, 0));
    params.recreateFolders = Flag(hasBit(options, 4));
    params.overwriteAsk = Flag(!hasBit(options, 0) && !hasBit(options, 1) && !hasBit(options, 2));
    params.passwordTries = PasswordTries;
    params.check = QVN_ENGINE_BLOCK_CHECK;
}

// The strings are copied before any address is taken, so later changes to the TZip's properties,
// say by an event handler, leave the engine's pointers valid.
ZipRunBlock::ZipRunBlock(EngineRun& run)
    : zipFileName_(run.zip().ZipFileName),
      tempDir_(run.zip().TempDir),
      comment_(run.zip().EOCH.Comment),
      password_(run.zip().Password()),
      baseDir_(AddTrailingBackslash(run.zip().AddBaseDir))
{
    TZip& zip = run.zip();
    InitZipExecParams(params_, run);
    params_.zipFileName = zipFileName_.c_str();
    params_.tempDir = tempDir_.c_str();
    params_.comment = TextOrNull(comment_);
    params_.password = TextOrNull(password_);
    params_.specCount = toInt32(zip.FileSpecs.size());

    // Has to come before the copy into specTexts_, or the engine would get the relative names. The
    // rewriting is in place, so specCount still holds.
    if (hasBit(zip.AddOptions, 3))
        for (std::string& spec : zip.FileSpecs)
            spec = MakeAbsolutePath(zip.AddBaseDir, spec);
    specTexts_ = zip.FileSpecs;
    // Both vectors have their final size before addresses are taken; growing either one later
    // would leave dangling pointers.
    specs_.resize(specTexts_.size());
    for (std::size_t i = 0; i < specs_.size(); ++i) {
        TZipFileSpec& entry = specs_[i];
        entry.fileSpec = specTexts_[i].c_str();
        // Each entry repeats the block-wide password, encryption and recursion, so params_ must be
        // filled in by now.
        entry.password = params_.password;
        entry.encrypt = params_.encrypt;
        entry.recurse = params_.recurse;
        entry.baseDir = baseDir_.c_str();
    }
    params_.specs = specs_.data();
}

UnzRunBlock::UnzRunBlock(EngineRun& run, std::string destination)
    : zipFileName_(run.zip().ZipFileName),
      destination_(std::move(destination)),
      password_(run.zip().Password()),
      specTexts_(run.zip().FileSpecs)
{
    InitUnzExecParams(params_, run);
    params_.zipFileName = zipFileName_.c_str();
    params_.extractDir = destination_.c_str();
    params_.password = TextOrNull(password_);
    params_.specCount = toInt32(specTexts_.size());

    specs_.resize(specTexts_.size());
    for (std::size_t i = 0; i < specs_.size(); ++i)
        specs_[i].fileSpec = specTexts_[i].c_str();
    // Without specifications the engine gets a count of 0 and a null pointer.
    params_.specs = specs_.empty() ? nullptr : specs_.data();
}

} // namespace qvn::zip
