// The extract engine library: its run entry turns the extract block into an
// extract run.
#include <cerrno>

#include "core/BlockTexts.h"
#include "core/EngineError.h"
#include "core/ExtractRun.h"
#include "core/RunGuard.h"
#include "engines/EngineAbi.h"

namespace qvn::engines {

namespace {

constexpr std::uint32_t kLibraryVersion = 160;

// Update (48) and overwrite-ask (60) both mean what the run does anyway:
// missing files are extracted and every existing one is asked about.
ExtractOptions optionsOf(const TUnzExecParams& p)
{
    ExtractOptions o;
    o.hostArchive = hostPathFor(blockText(p.zipFileName));
    o.hostDestination = hostPathFor(blockText(p.extractDir));
    o.password = optionalText(p.password);
    for (std::int32_t i = 0; p.specs && i < p.specCount; ++i)
        if (auto member = optionalText(p.specs[i].fileSpec))
            o.members.push_back(fromBlockText(*member));
    o.passwordTries = p.passwordTries;
    o.neverOverwrite = p.neverOverwrite != 0;
    o.verifyCrc = p.verifyCrc != 0;
    o.freshen = p.freshen != 0;
    o.recreateFolders = p.recreateFolders != 0;
    o.testOnly = p.testOnly != 0;
    return o;
}

std::int32_t extract(const TUnzExecParams& p, Reporter& reporter)
{
    if (blockText(p.zipFileName).empty())
        throw IoError("no archive named in the block", EINVAL);
    return runExtract(optionsOf(p), reporter);
}

} // namespace

} // namespace qvn::engines

extern "C" {

QVN_ENGINE_EXPORT std::int32_t QVN_STDCALL UnzDllExec(TUnzExecParams* params)
{
    if (!params)
        return 0;
    qvn::engines::Reporter reporter(params->callback, params->caller);
    return qvn::engines::guardedRun(reporter, params->version, params->check,
                                    [&] { return qvn::engines::extract(*params, reporter); });
}

QVN_ENGINE_EXPORT std::uint32_t QVN_STDCALL GetUnzDllVersion(void)
{
    return qvn::engines::kLibraryVersion;
}

} // extern "C"
