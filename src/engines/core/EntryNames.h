#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Entry names: what may be stored, and what may be extracted.
namespace qvn::engines {

// A path text as a stored name: "\" becomes "/", a drive and leading
// separators go, and "." and ".." parts are dropped.
std::string storedNameOf(std::string_view pathText);

// The folder parts and file name an entry would be extracted to, or nullopt
// when the name could leave the destination: absolute, a drive letter or any
// ":", "..", a device name (CON, NUL, COM1, ...), a control character.
std::optional<std::vector<std::string>> safeNameParts(std::string_view entryName);

// Case-insensitive (ASCII) equality, as names on the original system compare.
bool sameName(std::string_view a, std::string_view b);
std::string foldedName(std::string_view name);

} // namespace qvn::engines
