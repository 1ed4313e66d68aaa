#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Reporter.h"

namespace qvn::engines {

// Runs the body of a run entry so that nothing escapes it: a stop answer
// ends the run, and a block whose version or check field is wrong, or any
// failure, ends it with a failure report (QVN_MSG_RUN_FAILED) saying why.
// The result is the body's, 0 when a stop answer ended it, QVN_RUN_FAILED
// after a failure report.
std::int32_t guardedRun(Reporter& reporter, std::int32_t version, std::int32_t check,
                        const std::function<std::int32_t()>& body) noexcept;

} // namespace qvn::engines
