#pragma once

#include <optional>
#include <string>
#include <string_view>

// Texts of a parameter block and the host paths they name.
namespace qvn::engines {

// The core's texts (host paths, the names of files and entries) are UTF-8;
// the texts of the blocks and callback records are the system's 8-bit texts:
// UTF-8 on Linux, the ANSI code page on Windows.
std::string fromBlockText(std::string_view text);
std::string toBlockText(std::string_view text);
// Bytes that name a file without saying their encoding (a name listed by
// Linux, an entry's name stored without the UTF-8 flag) as text: valid UTF-8
// as it is, else as a system text (Linux takes any bytes as they are; on
// Windows, the ANSI code page).
std::string textOfNameBytes(std::string bytes);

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
