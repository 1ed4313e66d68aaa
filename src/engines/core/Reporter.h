#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "engines/EngineAbi.h"

namespace qvn::engines {

// Everything a run tells its caller, through the callback of the block, on
// the calling thread. A stop answer raises RunStopped. Without a callback
// nothing is reported and every question gets its cautious answer.
class Reporter {
public:
    Reporter(TZEDCallback callback, void* caller);

    void batch(std::int32_t files, std::int32_t bytes); // messages 5 and 6
    void beginFile(std::string_view name, std::int64_t size);
    // Bytes processed; reported as message 2 at least every 1 MiB and every
    // 100 ms (tick() reports what has gathered since).
    void progress(std::int64_t bytes);
    void tick();
    // Reports what is left of a file's progress.
    void endFile();
    void trace(std::string_view line);
    // A skip notice: its code and the detail (errno for codes 8 and 9).
    void skipped(std::string_view name, int code, int detail = 0);
    void endBatch();
    // The run failed as a whole: the last message of the run.
    void failed(std::string_view reason, int systemCode);

    // Password request: tries left (3 first); the password entered, or
    // false when none was.
    bool askPassword(std::string_view name, int triesLeft, std::string& password);
    bool askExtractDamaged(std::string_view name);
    bool askOverwrite(std::string_view name, bool diskFileOlder);

private:
    void flushProgress();
    TZEDCallbackInfo send(std::uint32_t code, std::uint32_t flags, std::int32_t value, std::string_view text);

    TZEDCallback callback_;
    void* caller_;
    std::int64_t pending_ = 0;
    std::chrono::steady_clock::time_point lastProgress_;
};

} // namespace qvn::engines
