#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "platform/Error.h"

namespace qvn::transfer {

// Empties a download folder without destroying anything: every entry in it
// (files and folders, the tree as it is) moves by rename into a new kept
// batch beside it, "<folder>.previous\<yyyymmdd-hhmmss>\", named after the
// local time given. The program never deletes kept batches. Partial
// downloads stay, for the run to resume them. An entry that cannot be moved
// (held open, another file system) stays where it is. Gives the batch's path
// text, nullopt when nothing was moved (a batch that received nothing is
// removed again). Raises platform::FileError, before anything is moved, when
// the batch folder cannot be made.
std::optional<std::string> moveToKeptBatch(const std::string& folder, std::time_t now);

} // namespace qvn::transfer
