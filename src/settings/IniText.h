#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qvn::settings {

// Values by section and name, both folded to lower case.
using IniValues = std::map<std::string, std::map<std::string, std::string>>;

// The outcome of reading INI text: the values, or the number (1-based) of the
// first line that is none of a section, a value, a comment or blank.
struct IniText {
    IniValues values;
    std::optional<int> errorLine;
};

// Reads INI text: "[Section]" lines; "name = value" (or "name : value")
// lines, the name and value trimmed and a comment after " ;" dropped; lines
// starting with ';' or '#' and blank ones skipped. Values before the first
// section belong to the section "". A later value of a name replaces an
// earlier one. A byte order mark at the start and CR before LF are ignored.
IniText readIniText(std::string_view text);

} // namespace qvn::settings
