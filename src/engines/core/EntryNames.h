#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Entry names: what may be stored, and what may be extracted. The add engine
// stores only names that the extract engine would restore as they were.
namespace qvn::engines {

// A path text as a stored name: "\" becomes "/", a drive and leading
// separators go, and "." and ".." parts are dropped.
std::string storedNameOf(std::string_view pathText);

// The folder parts and file name an entry would be extracted to, or nullopt
// when the name is unsafe: empty, absolute, beginning with a drive ("C:"),
// holding a ".." part, a device name (CON, NUL, COM1, ...) or a control
// character, or a part longer than a file name may be on this host, or
// longer as a whole than a path may be. "/" separates parts; "\" does too
// unless backslashIsSeparator is false (entries made on Unix, where it is
// an ordinary character of a name, as a colon is).
std::optional<std::vector<std::string>> safeNameParts(std::string_view entryName, bool backslashIsSeparator);

// Case-insensitive (ASCII) equality, as path texts compare.
bool sameName(std::string_view a, std::string_view b);

} // namespace qvn::engines
