#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Texts are 8-bit strings as the program handles them; paths are Windows path
// texts ("C:\data\report.pdf"). These are the run-time conversions on them.
namespace qvn::platform {

// Decimal text to a 32-bit integer: optional leading blanks, an optional sign,
// then decimal digits only. Anything else, an empty text or a value out of
// range raises ConvertError "'<text>' is not a valid integer value".
std::int32_t strToInt(std::string_view text);

std::string intToStr(std::int64_t value);

// ASCII letters a-z to A-Z; every other byte unchanged.
std::string upperCase(std::string_view text);
// The same text with the ASCII letters in lower case.
std::string lowerCase(std::string_view text);

// The name part of a path: the text after its last "\" or ":".
std::string extractFileName(std::string_view path);

// The folder part of a path: up to and including its last "\" or ":".
std::string extractFilePath(std::string_view path);

// The extension of the name part, from its last "." (dot included); empty when
// the name has no dot.
std::string extractFileExt(std::string_view path);

// The drive part: "C:" for a drive path, "\\server\share" for a network path,
// empty otherwise.
std::string extractFileDrive(std::string_view path);

} // namespace qvn::platform
