#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Reporter.h"

namespace qvn::engines {

// Runs the body of a run entry so that nothing escapes it: a block whose
// version or check field is wrong is refused with a trace line, a stop
// answer ends the run, and every failure becomes a trace line. The result
// is the body's, or 0 when it did not finish.
std::int32_t guardedRun(Reporter& reporter, std::int32_t version, std::int32_t check,
                        const std::function<std::int32_t()>& body) noexcept;

} // namespace qvn::engines
