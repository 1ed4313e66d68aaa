#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "zipformat/NameEncoding.h"
#include "zipformat/ZipFormat.h"

// The entries of an archive as the engines work with them, in and out of the
// stored records (whose codec is shared with the archive component), with
// the extended-timestamp extra field.
namespace qvn::engines {

inline constexpr std::size_t kEncryptionHeaderSize = 12;
// The largest size or position this engine handles: 2 GiB - 1.
inline constexpr std::int64_t kMaxSize = 0x7FFFFFFF;
// The most entries the end record counts; beyond them a ZIP64 end record
// counts them.
inline constexpr std::size_t kMaxEntries = 0xFFFF;

namespace flag {
inline constexpr std::uint16_t Encrypted = 0x0001;
inline constexpr std::uint16_t Descriptor = 0x0008;
inline constexpr std::uint16_t StrongEncryption = 0x0040;
inline constexpr std::uint16_t Utf8 = zipformat::Utf8Flag;
} // namespace flag

namespace method {
inline constexpr std::uint16_t Stored = 0;
inline constexpr std::uint16_t Deflated = 8;
} // namespace method

inline constexpr std::uint16_t kMadeByUnix = 3 << 8 | 30;
inline constexpr std::uint16_t kVersionNeeded = 20;

// One entry as the central directory describes it.
struct EntryInfo {
    std::string name; // as stored, "/" between folders
    std::uint16_t versionMadeBy = kMadeByUnix;
    std::uint16_t versionNeeded = kVersionNeeded;
    std::uint16_t flags = 0;
    std::uint16_t method = method::Stored;
    std::uint32_t dosTime = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t size = 0;
    std::uint16_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
    std::int64_t offset = 0; // of the local header in the file
    std::string extra;       // central extra field
    std::string comment;

    bool encrypted() const { return (flags & flag::Encrypted) != 0; }
    bool isDirectory() const;
    bool isSymlink() const;
    // Made on a system where "\" is an ordinary character of a name; on
    // others it separates folders, as "/" does.
    bool madeOnUnix() const;
    // The Unix permission bits when the entry was made on Unix, else nullopt.
    std::optional<std::uint32_t> unixMode() const;
    // Modification time: the extended timestamp when present, else DOS time.
    std::time_t modified() const;
    // The name as the core's text (UTF-8), as readers that follow the
    // format take it: see zipformat::entryNameText and
    // textOfNameBytes.
    std::string nameText() const;
};

// An entry from its stored central-directory record; the offset as stored,
// the ZIP64 extra field dropped (its values are in the header).
EntryInfo entryOf(const zipformat::CentralEntry& stored);

// The extended-timestamp extra field carrying the modification time, its
// seconds since 1970 an unsigned 32-bit value (up to 2106-02-07); empty for
// a time the field cannot hold.
std::string extendedTimestamp(std::time_t modified);
std::optional<std::time_t> findExtendedTimestamp(std::string_view extra);

// Local header of an entry, with the given extra field.
std::string encodeLocalHeader(const EntryInfo& entry, std::string_view extra);
std::string encodeCentralHeader(const EntryInfo& entry);
std::string encodeEndRecord(std::uint32_t entries, std::uint32_t directorySize,
                            std::uint32_t directoryOffset, std::string_view comment);
std::string encodeDescriptor(const EntryInfo& entry);

// DOS attributes and Unix type and permission bits of a new entry, in the
// external-attribute layout.
std::uint32_t externalAttributesOf(std::uint32_t permissions, bool directory);

} // namespace qvn::engines
