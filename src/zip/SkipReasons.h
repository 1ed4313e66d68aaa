#pragma once

#include <cstdint>
#include <string>

namespace qvn::zip {

// Why the engine skipped a file, in words: the value of its skip notice
// (the code in the low byte, its detail above it).
std::string SkipReasonText(std::int32_t noticeValue);

// Whether the user asked for the skip: a file kept by update, freshen,
// never-overwrite or a No, one left out by freshen, a name given twice.
// Such a skip is no failure.
bool SkipWasChosen(std::int32_t noticeValue);

// Whether the skip is one a run's SkipCodeCount counts: a file the run could
// not process (no password, damaged, unsupported, an unsafe name, not
// readable or not writable), not one that matched nothing or was kept.
bool SkipCountsAsFailure(std::int32_t noticeValue);

} // namespace qvn::zip
