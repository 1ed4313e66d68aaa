#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace qvn::zip {

// One skip notice of the engine: the file's name as the engine gave it, and
// the notice's value (SkipReasonText says why).
struct SkippedFile {
    std::string Name;
    std::int32_t Value = 0;
};

// What an engine run of a TZip came to: whether it was cancelled, the figures
// of its last batch and the files that batch skipped. The engine starts the
// figures afresh with each batch (its batch size message); a run that sends
// none keeps those of the run before it.
struct RunReport {
    bool Cancelled = false;
    std::string CurrentFileName; // the file the engine last reported working on
    std::int32_t BatchCount = 0;
    std::int32_t TotalBytesInBatch = 0;
    std::int32_t BatchBytesDone = 0; // sum of the batch's progress amounts
    std::int32_t SkippedCount = 0;
    std::int32_t SkipCodeCount = 0; // the skips SkipCountsAsFailure counts
    float ProgressScale = 0;        // progress-bar units per byte of the batch
    std::vector<SkippedFile> SkippedFiles; // in the engine's order
    // An error the callback met and turned into a stop, or the engine's own
    // report that the run failed as a whole, until the run raises it once
    // the engine has returned.
    std::exception_ptr Failure;
};

} // namespace qvn::zip
