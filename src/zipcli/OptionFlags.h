#pragma once

#include <cstdint>
#include <optional>

// The named flags of qvnzip, in the words of zip and unzip, turned into the
// component's option bits. --options gives the bits themselves; the named
// flags then change them.
namespace qvn::zipcli {

// add: names keep their folders (bit 3) and folders get entries of their own
// (bit 4); an entry of the same name is replaced.
inline constexpr std::uint8_t DefaultAddOptions = 8 | 16;
// extract: stored folders are recreated (bit 4); the user is asked before a
// file is overwritten (bit 3).
inline constexpr std::uint8_t DefaultExtractOptions = 8 | 16;

struct AddFlags {
    std::optional<int> options; // --options N
    bool recurse = false;       // -r
    bool update = false;        // -u: new files, and newer ones for older entries
    bool freshen = false;       // -f: only newer files for older entries
    bool noDirEntries = false;  // -D
    bool hidden = false;        // --hidden
    bool junkPaths = false;     // -j: names without their folders
    bool latestTime = false;    // -o: the archive takes the time of its newest entry
};

struct ExtractFlags {
    std::optional<int> options; // --options N
    bool overwrite = false;     // -o: overwrite without asking
    bool never = false;         // -n: never overwrite
    bool update = false;        // -u: missing files, and newer ones over older files
    bool freshen = false;       // -f: only newer ones over older files
    bool junkPaths = false;     // -j: every file into the destination itself
};

std::uint8_t addOptionsOf(const AddFlags& flags);
std::uint8_t extractOptionsOf(const ExtractFlags& flags);

} // namespace qvn::zipcli
