#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace qvn::transfer {

// Empties a download folder without destroying anything: every entry in it
// (files and folders, the tree as it is) moves by rename into a new kept
// batch beside it, "<folder>.previous\<yyyymmdd-hhmmss>\", named after the
// local time given. The program never deletes kept batches. An entry that
// cannot be moved (held open, another file system) stays where it is. Gives
// the batch's path text, nullopt when the folder held nothing (or is missing).
std::optional<std::string> moveToKeptBatch(const std::string& folder, std::time_t now);

} // namespace qvn::transfer
