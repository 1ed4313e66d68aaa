#pragma once

#include <cstdint>

#include "ExtractJob.h"
#include "Reporter.h"

namespace qvn::engines {

// Extracts the chosen members into the destination and returns how many
// were extracted. Files are written under temporary names and renamed into
// place only once they check out (or the user takes a damaged one); a file
// kept or skipped is never touched.
std::int32_t runExtract(const ExtractOptions& options, Reporter& reporter);

} // namespace qvn::engines
