#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "EntryReuse.h"
#include "Notice.h"

// An add run in host terms, as the run entry resolves it from its block.
namespace qvn::engines {

struct AddSpec {
    std::string text;         // the file pattern as given, for notices
    std::string hostFolder;   // where to look
    std::string pattern;      // Windows wildcard for names in that folder
    std::string storedPrefix; // stored names start with this ("" or "a/b/")
    bool recurse = false;
    std::optional<std::string> password; // set: encrypt with it
};

struct AddOptions {
    std::string hostArchive;
    std::optional<std::string> comment; // nullopt: keep the old one
    int level = 9;                      // 0 stores
    bool includeHidden = false;
    bool folderEntries = true;
    bool junkFolderNames = false;
    bool grow = true;
    bool latestTime = false;
    bool update = false;
    bool freshen = false;
};

// A file or folder chosen for the archive.
struct AddItem {
    std::string hostPath;
    std::string name; // as stored
    std::int64_t size = 0;
    std::time_t modified = 0;
    std::uint32_t mode = 0;
    bool directory = false;
    const AddSpec* spec = nullptr;
    // The old entry of the same name, size and time, when there is one whose
    // data might be copied instead (see EntryReuse.h).
    OldEntry old;
};

} // namespace qvn::engines
