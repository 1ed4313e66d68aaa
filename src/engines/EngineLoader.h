#pragma once

#include <cstdint>

#include "engines/EngineAbi.h"

// The engine libraries, loaded on first use and shared by the whole process.
// Called on the GUI thread only.
namespace qvn::engines {

// True when the library is usable (loaded now or before); false when it
// cannot be loaded or lacks an entry. Raises EngineLoadError "Error -
// invalid version of ZipDll.dll or UnzDll.dll" for a version below 160.
bool LoadZipDll();
bool LoadUnzDll();

// Releases both libraries. A library whose run is still in progress (a
// command started from the message pump inside a run) is released when
// that run returns.
void UnloadDlls();

// Run the loaded library's run entry with a block. Raises EngineLoadError
// when the library is not loaded.
std::int32_t RunZipDll(TZipExecParams& params);
std::int32_t RunUnzDll(TUnzExecParams& params);

} // namespace qvn::engines
