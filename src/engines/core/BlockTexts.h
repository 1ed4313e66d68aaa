#pragma once

#include <optional>
#include <string>
#include <string_view>

// Texts of a parameter block and the host paths they name.
namespace qvn::engines {

// A block text: an address that may be 0 (empty).
inline std::string_view blockText(const char* text)
{
    return text ? std::string_view(text) : std::string_view();
}

inline std::optional<std::string> optionalText(const char* text)
{
    if (!text || !*text)
        return std::nullopt;
    return std::string(text);
}

// The host path of a path text ("" = the current directory), as the core's
// UTF-8 text; IoError (ENOENT) when its drive is not mapped.
std::string hostPathFor(std::string_view pathText);

// "C:\x", "\x" and "/x" are absolute; everything else is taken from a base.
bool isAbsolutePathText(std::string_view pathText);

} // namespace qvn::engines
