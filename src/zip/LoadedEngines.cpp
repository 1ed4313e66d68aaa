#include "engines/EngineLoader.h"
#include "zip/Engines.h"

namespace qvn::zip {

namespace {

// The process-wide libraries of the loader.
class LoadedEngines final : public Engines {
public:
    bool LoadZipDll() override { return engines::LoadZipDll(); }
    bool LoadUnzDll() override { return engines::LoadUnzDll(); }
    void UnloadDlls() override { engines::UnloadDlls(); }
    std::int32_t ZipDllExec(TZipExecParams& params) override { return engines::RunZipDll(params); }
    std::int32_t UnzDllExec(TUnzExecParams& params) override { return engines::RunUnzDll(params); }
};

} // namespace

Engines& loadedEngines()
{
    static LoadedEngines engines;
    return engines;
}

} // namespace qvn::zip
