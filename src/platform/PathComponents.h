#pragma once

#include <string>
#include <string_view>
#include <vector>

// Internal to the platform layer.
namespace qvn::platform::detail {

// The names of a path below a root, "\" and "/" both separating: empty names
// (doubled separators) and "." drop out, ".." removes the name before it but
// never climbs above the root.
std::vector<std::string_view> pathComponents(std::string_view belowRoot);

// The names joined with a separator.
std::string joinComponents(const std::vector<std::string_view>& names, char separator);

inline bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

inline bool isDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline char upperLetter(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace qvn::platform::detail
