/*
 * Connects the Engines interface to the loader's process-wide functions, converting loader errors
 * to ZipException on the way. Callers therefore need to handle only one error type for loading and
 * running.
 */
#include "engines/EngineLoadError.h"
#include "engines/EngineLoader.h"
#include "zip/Engines.h"
#include "zip/ZipException.h"

namespace qvn::zip {

namespace {

// Runs a loader call; its failure is the component's own error.
template <class Call>
auto asZipError(Call call)
{
    try {
        // The call's own result passes through unchanged, a bool from loading or a count from a
        // run; other exception types are not converted.
        return call();
    } catch (const engines::EngineLoadError& error) {
        throw ZipException(error.what(), error.systemCode(), error.entry());
    }
}

// The process-wide libraries of the loader.
class LoadedEngines final : public Engines {
public:
    bool LoadZipDll() override { return asZipError(engines::LoadZipDll); }
    bool LoadUnzDll() override { return asZipError(engines::LoadUnzDll); }
    void UnloadDlls() override { engines::UnloadDlls(); }
    std::int32_t ZipDllExec(TZipExecParams& params) override
    {
        return asZipError([&] { return engines::RunZipDll(params); });
    }
    std::int32_t UnzDllExec(TUnzExecParams& params) override
    {
        return asZipError([&] { return engines::RunUnzDll(params); });
    }
};

} // namespace

Engines& loadedEngines()
{
    // Constructed at the first call and shared by every later caller.
    static LoadedEngines engines;
    return engines;
}

} // namespace qvn::zip
