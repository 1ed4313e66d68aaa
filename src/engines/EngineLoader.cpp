/*
 * Keeps one process-wide EngineLibrary per engine and passes loads, runs and releases to it; a run
 * never loads, so a successful load must come first.
 */
#include "EngineLoader.h"

#include "EngineLibrary.h"
#include "EngineLoadError.h"

namespace qvn::engines {

namespace {

EngineLibrary& zipLibrary()
{
    static EngineLibrary library("ZipDll.dll", "ZipDllExec", "GetZipDllVersion");
    return library;
}

EngineLibrary& unzLibrary()
{
    static EngineLibrary library("UnzDll.dll", "UnzDllExec", "GetUnzDllVersion");
    return library;
}

template <class Entry, class Block>
std::int32_t runWith(EngineLibrary& library, Block& params, const char* name)
{
    // Also refuses a nested run once a release is pending, even though the library is still
    // mapped.
    if (!library.loaded())
        throw EngineLoadError(std::string(name) + " is not loaded");
    auto entry = reinterpret_cast<Entry>(library.runEntry());
    // Must live across the call: its destructor may unmap the code that entry points into.
    EngineLibrary::Run run(library);
    return entry(&params);
}

} // namespace

bool LoadZipDll()
{
    return zipLibrary().load();
}

bool LoadUnzDll()
{
    return unzLibrary().load();
}

void UnloadDlls()
{
    zipLibrary().release();
    unzLibrary().release();
}

std::int32_t RunZipDll(TZipExecParams& params)
{
    return runWith<TZipDllExec>(zipLibrary(), params, "ZipDll.dll");
}

std::int32_t RunUnzDll(TUnzExecParams& params)
{
    return runWith<TUnzDllExec>(unzLibrary(), params, "UnzDll.dll");
}

} // namespace qvn::engines
