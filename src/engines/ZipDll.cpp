// The add engine library: its run entry turns the add block into an add run.
#include <algorithm>
#include <cerrno>
#include <vector>

#include "core/AddRun.h"
#include "core/BlockTexts.h"
#include "core/Deflate.h"
#include "core/EngineError.h"
#include "core/EntryNames.h"
#include "core/RunGuard.h"
#include "engines/EngineAbi.h"

namespace qvn::engines {

namespace {

constexpr std::uint32_t kLibraryVersion = 160;

// "C:\data\sub\*.txt" with base "C:\data\" looks in C:\data\sub for *.txt
// and stores names under "sub/".
AddSpec specOf(const TZipFileSpec& raw)
{
    std::string_view text = blockText(raw.fileSpec);
    std::string base(blockText(raw.baseDir));
    std::string full = isAbsolutePathText(text) ? std::string(text) : base + std::string(text);
    auto cut = full.find_last_of("\\/");
    std::string folder = cut == std::string::npos ? std::string() : full.substr(0, cut + 1);

    AddSpec spec;
    spec.text = fromBlockText(text);
    spec.pattern = fromBlockText(cut == std::string::npos ? full : full.substr(cut + 1));
    if (spec.pattern.empty())
        spec.pattern = "*.*";
    try {
        spec.hostFolder = hostPathFor(folder);
    } catch (const IoError&) {
        spec.hostFolder.clear(); // nothing to find there: reported as no match
    }
    bool underBase = !base.empty() && folder.size() >= base.size() && sameName(folder.substr(0, base.size()), base);
    std::string stored = storedNameOf(fromBlockText(underBase ? folder.substr(base.size()) : folder));
    spec.storedPrefix = stored.empty() ? stored : stored + "/";
    spec.recurse = raw.recurse != 0;
    if (raw.encrypt != 0)
        spec.password = optionalText(raw.password);
    return spec;
}

AddOptions optionsOf(const TZipExecParams& p)
{
    AddOptions o;
    // The new archive is always written beside the old one (so that it can
    // replace it by a rename), never in the block's temporary folder.
    o.hostArchive = hostPathFor(blockText(p.zipFileName));
    o.comment = optionalText(p.comment);
    o.level = std::clamp(p.level, 0, kMaxLevel);
    o.includeHidden = p.includeHidden != 0;
    o.folderEntries = p.noFolderEntries == 0;
    o.junkFolderNames = p.junkFolderNames != 0;
    o.grow = p.grow != 0;
    o.latestTime = p.latestTime != 0;
    o.update = p.update != 0;
    o.freshen = p.freshen != 0 && !o.update;
    return o;
}

std::int32_t add(const TZipExecParams& p, Reporter& reporter)
{
    if (blockText(p.zipFileName).empty())
        throw IoError("no archive named in the block", EINVAL);
    AddOptions options = optionsOf(p);
    std::vector<AddSpec> specs;
    for (std::int32_t i = 0; p.specs && i < p.specCount; ++i)
        specs.push_back(specOf(p.specs[i]));
    return runAdd(options, specs, reporter);
}

} // namespace

} // namespace qvn::engines

extern "C" {

QVN_ENGINE_EXPORT std::int32_t QVN_STDCALL ZipDllExec(TZipExecParams* params)
{
    if (!params)
        return 0;
    qvn::engines::Reporter reporter(params->callback, params->caller);
    return qvn::engines::guardedRun(reporter, params->version, params->check,
                                    [&] { return qvn::engines::add(*params, reporter); });
}

QVN_ENGINE_EXPORT std::uint32_t QVN_STDCALL GetZipDllVersion(void)
{
    return qvn::engines::kLibraryVersion;
}

} // extern "C"
