/*
 * Maps an engine library on demand, accepts it only with both entries present and a new enough
 * version, and unmaps it only when no Run object is alive.
 */
#include "EngineLibrary.h"

#include "engines/EngineAbi.h"
#include "engines/EngineLoadError.h"

namespace qvn::engines {

EngineLibrary::EngineLibrary(std::string fileName, std::string runEntry, std::string versionEntry)
    : fileName_(std::move(fileName)), runName_(std::move(runEntry)), versionName_(std::move(versionEntry))
{
}

bool EngineLibrary::load()
{
    if (library_) {
        releasePending_ = false; // still mapped: wanted again before its run ended
        return true;
    }
    // Held in a local until every check passes, so a failed load leaves the members unset and
    // load() can be tried again.
    platform::DynamicLibrary library(fileName_);
    if (!library.isLoaded())
        return false;
    void* run = library.symbol(runName_.c_str());
    auto version = reinterpret_cast<TGetZipDllVersion>(library.symbol(versionName_.c_str()));
    if (!run || !version)
        return false;
    if (version() < QVN_ENGINE_MIN_VERSION)
        throw EngineLoadError("Error - invalid version of ZipDll.dll or UnzDll.dll");
    library_.emplace(std::move(library));
    run_ = run;
    return true;
}

void EngineLibrary::release()
{
    // A pending release makes loaded() false at once, although the code stays mapped.
    if (runsInProgress_ > 0)
        releasePending_ = library_.has_value();
    else
        free();
}

void EngineLibrary::free()
{
    library_.reset();
    run_ = nullptr;
    releasePending_ = false;
}

EngineLibrary::Run::Run(EngineLibrary& library) : library_(library)
{
    ++library_.runsInProgress_;
}

EngineLibrary::Run::~Run()
{
    // With nested runs, 2 to 1 keeps the library; 1 to 0 frees it if a release is pending.
    if (--library_.runsInProgress_ == 0 && library_.releasePending_)
        library_.free();
}

} // namespace qvn::engines
