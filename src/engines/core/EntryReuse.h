#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ZipRecords.h"

// Whether an entry of the old archive already holds a file's bytes, so that
// an add may copy its compressed data instead of compressing the file again.
// The proof is the content itself: the CRC first (a quick reject), then the
// entry's data, decrypted and inflated, byte for byte against the file.
namespace qvn::engines {

// An old entry that a file may stand in for, and where its data starts in
// the old archive (at its encryption header when it has one).
struct OldEntry {
    const EntryInfo* entry = nullptr;
    std::int64_t dataOffset = 0;
};

// A file held in memory (raw, whose CRC is crc).
bool entryHolds(int archiveFd, const OldEntry& old, const std::optional<std::string>& password, std::string_view raw,
                std::uint32_t crc);

// A file read from fileFd, too large to hold: its CRC in one pass, then, only
// when that matches, its bytes against the entry's data streamed through
// inflate. False also when the file is shorter than size.
bool entryHolds(int archiveFd, const OldEntry& old, const std::optional<std::string>& password, int fileFd,
                std::int64_t size);

} // namespace qvn::engines
