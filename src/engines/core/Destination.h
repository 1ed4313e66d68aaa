#pragma once

#include <string>
#include <sys/stat.h>
#include <vector>

#include "Fd.h"

namespace qvn::engines {

// The destination folder of an extract. Folders below it are walked one
// level at a time without following symbolic links, so nothing is ever
// created outside it.
class Destination {
public:
    // Raises IoError when the folder cannot be opened.
    explicit Destination(const std::string& hostFolder);

    // The folder that holds the file of the given name parts (the last part
    // is the file's own name). With create, missing folders are made; else an
    // invalid Fd when one is missing. Raises IoError on refusal (a link in
    // the way gives ELOOP or ENOTDIR).
    Fd folderOf(const std::vector<std::string>& parts, bool create) const;

    // Status of a name in a folder, links not followed; false when absent.
    static bool lookup(int folderFd, const std::string& name, struct stat& st);

private:
    Fd root_;
};

} // namespace qvn::engines
