#pragma once

#include <optional>
#include <vector>

#include "AddJob.h"
#include "HostIo.h"

namespace qvn::engines {

struct Gathered {
    std::vector<AddItem> items;
    std::vector<Notice> notices;
};

// Walks the specs' folders and collects the files (and, when asked, the
// folders walked whose names match the pattern: every folder for "*.*") to
// add, in a stable order, each stored name once. The files left out (the
// archive and its lock file: their device and inode) are never picked up.
// Links, special files and files beyond 2 GiB - 1 become notices.
Gathered gatherFiles(const std::vector<AddSpec>& specs, const AddOptions& options,
                     const std::vector<host::Status>& leftOut);

} // namespace qvn::engines
