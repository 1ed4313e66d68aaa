#pragma once

#include <optional>
#include <string>

#include "platform/DynamicLibrary.h"

namespace qvn::engines {

// One engine library: its handle and its two entries, and the runs of it in
// progress, so that a release asked for during a run waits for its end.
class EngineLibrary {
public:
    EngineLibrary(std::string fileName, std::string runEntry, std::string versionEntry);

    // As LoadZipDll: true when usable; EngineLoadError for a version below 160.
    bool load();
    void release();
    bool loaded() const { return library_.has_value() && !releasePending_; }
    void* runEntry() const { return run_; }

    // Marks a run in progress for as long as it lives.
    class Run {
    public:
        explicit Run(EngineLibrary& library);
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

    private:
        EngineLibrary& library_;
    };

private:
    void free();

    std::string fileName_;
    std::string runName_;
    std::string versionName_;
    std::optional<platform::DynamicLibrary> library_;
    void* run_ = nullptr;
    int runsInProgress_ = 0;
    bool releasePending_ = false;
};

} // namespace qvn::engines
