#pragma once

#include <cstdint>
#include <vector>

#include "AddJob.h"
#include "Reporter.h"

namespace qvn::engines {

// Adds the specs' files to the archive and returns how many entries were
// added. The archive changes only when at least one entry was added and
// everything was written; a stop answer (RunStopped) or any failure leaves
// it as it was and removes the temporary file.
std::int32_t runAdd(const AddOptions& options, const std::vector<AddSpec>& specs, Reporter& reporter);

} // namespace qvn::engines
