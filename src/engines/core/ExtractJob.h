#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// An extract run in host terms, as the run entry resolves it from its block.
namespace qvn::engines {

struct ExtractOptions {
    std::string hostArchive;
    std::string hostDestination;
    std::optional<std::string> password;
    std::vector<std::string> members; // names or wildcards; empty: all
    int passwordTries = 3;
    bool neverOverwrite = false;
    bool verifyCrc = true;
    bool freshen = false;
    bool recreateFolders = false;
    bool testOnly = false; // check every chosen member, write nothing
};

} // namespace qvn::engines
