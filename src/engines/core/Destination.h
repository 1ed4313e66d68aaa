#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "HostIo.h"

namespace qvn::engines {

// The destination folder of an extract. Folders below it are walked one
// level at a time without following symbolic links, so nothing is ever
// created outside it. Folders once opened are kept open for the run (the
// workers share them).
class Destination {
public:
    // Raises IoError when the folder cannot be opened.
    explicit Destination(const std::string& hostFolder);

    // The folder that holds the file of the given name parts (the last part
    // is the file's own name). With create, missing folders are made; else
    // nullptr when one is missing. Raises IoError on refusal: ELOOP for a
    // folder of the path that is a link.
    std::shared_ptr<const Fd> folderOf(const std::vector<std::string>& parts, bool create) const;

    const std::shared_ptr<const Fd>& root() const { return root_; }

private:
    std::shared_ptr<const Fd> root_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, std::shared_ptr<const Fd>> opened_; // by "a/b/" below the root
};

} // namespace qvn::engines
