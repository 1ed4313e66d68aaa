#pragma once

#include <cstdint>

#include "engines/EngineAbi.h"

namespace qvn::zip {

// How a TZip reaches its two engine libraries: load them, run one block,
// release both. The program uses the process-wide libraries of the loader
// (loadedEngines); a test may stand in its own run functions.
class Engines {
public:
    virtual ~Engines() = default;
    Engines() = default;
    Engines(const Engines&) = delete;
    Engines& operator=(const Engines&) = delete;

    virtual bool LoadZipDll() = 0;
    virtual bool LoadUnzDll() = 0;
    virtual void UnloadDlls() = 0;
    // Run a loaded library on a block; the engine's count, or negative.
    virtual std::int32_t ZipDllExec(TZipExecParams& params) = 0;
    virtual std::int32_t UnzDllExec(TUnzExecParams& params) = 0;
};

// The engine libraries of the process, through the loader.
Engines& loadedEngines();

} // namespace qvn::zip
