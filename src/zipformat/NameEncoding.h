#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How an entry's name is encoded. Bit 11 of the general purpose flags says
// that the name (and the entry's comment) is UTF-8; without it, readers that
// follow the format take the name made on MS-DOS or Windows as code page 437
// (as Python's zipfile and unzip do), and any other as the bytes it is.
namespace qvn::zipformat {

inline constexpr std::uint16_t Utf8Flag = 0x0800;

bool isPlainAscii(std::string_view text);
bool isValidUtf8(std::string_view text);

// Whether a name is stored with Utf8Flag: it is not plain ASCII, and it is
// valid UTF-8. Plain ASCII names are stored without it, as every reader takes
// them alike.
bool takesUtf8Flag(std::string_view name);

// Whether the host of "version made by" is MS-DOS (FAT), Windows NTFS or
// VFAT, whose names without Utf8Flag are code page 437.
bool madeOnDosOrWindows(std::uint16_t versionMadeBy);

// The name (or any text) in code page 437 as UTF-8.
std::string cp437ToUtf8(std::string_view text);

// A stored name as text: as it is with Utf8Flag; code page 437 turned into
// UTF-8 when made on MS-DOS or Windows; else the bytes as they are.
std::string entryNameText(std::string_view stored, std::uint16_t flags, std::uint16_t versionMadeBy);

} // namespace qvn::zipformat
