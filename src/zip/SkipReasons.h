#pragma once

#include <cstdint>
#include <string>

namespace qvn::zip {

// Why the engine skipped a file, in words: the value of its skip notice
// (the code in the low byte, its detail above it).
std::string SkipReasonText(std::int32_t noticeValue);

} // namespace qvn::zip
