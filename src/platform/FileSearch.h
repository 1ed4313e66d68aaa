#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::platform {

// File attribute bits, as the system reports them.
namespace attr {
inline constexpr unsigned ReadOnly = 0x01;
inline constexpr unsigned Hidden = 0x02;
inline constexpr unsigned SysFile = 0x04;
inline constexpr unsigned VolumeId = 0x08;
inline constexpr unsigned Directory = 0x10;
inline constexpr unsigned Archive = 0x20;
inline constexpr unsigned AnyFile = 0x3F;
} // namespace attr

struct SearchRec {
    std::string name;
    unsigned attributes = 0;
    std::int64_t size = 0;
    std::time_t modified = 0;
};

// The entries of a folder that match the name pattern of "folder\pattern"
// ("C:\x\*.*"), "." and ".." included as the system lists them. An entry with
// the hidden, system or folder attribute comes only when attrMask has it too.
// A missing folder gives an empty list.
std::vector<SearchRec> findFiles(std::string_view patternText, unsigned attrMask);

// The one file a path text names (no wildcards), as a search lists it;
// nullopt when there is no such file (a folder is none).
std::optional<SearchRec> findFile(std::string_view pathText);

// Windows wildcard match: "*" any run, "?" one character, case-insensitive
// (ASCII); "*.*" matches every name, with or without a dot.
bool matchesWildcard(std::string_view name, std::string_view pattern);

// The attributes of one file or folder; 0xFFFFFFFF when it does not exist.
unsigned fileAttributes(std::string_view pathText);

} // namespace qvn::platform
