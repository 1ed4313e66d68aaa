#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// The records of a ZIP archive: local header, central directory header and
// end record, with the extended-timestamp extra field.
namespace qvn::engines {

inline constexpr std::uint32_t kLocalSignature = 0x04034B50;
inline constexpr std::uint32_t kCentralSignature = 0x02014B50;
inline constexpr std::uint32_t kEndSignature = 0x06054B50;
inline constexpr std::uint32_t kDescriptorSignature = 0x08074B50;
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
inline constexpr std::size_t kLocalHeaderSize = 30;
inline constexpr std::size_t kCentralHeaderSize = 46;
inline constexpr std::size_t kEndRecordSize = 22;
inline constexpr std::size_t kEncryptionHeaderSize = 12;
// The largest size or position this engine handles: 2 GiB - 1.
inline constexpr std::int64_t kMaxSize = 0x7FFFFFFF;

namespace flag {
inline constexpr std::uint16_t Encrypted = 0x0001;
inline constexpr std::uint16_t Descriptor = 0x0008;
inline constexpr std::uint16_t StrongEncryption = 0x0040;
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
    // The Unix permission bits when the entry was made on Unix, else nullopt.
    std::optional<std::uint32_t> unixMode() const;
    // Modification time: the extended timestamp when present, else DOS time.
    std::time_t modified() const;
};

// The extended-timestamp extra field carrying the modification time.
std::string extendedTimestamp(std::time_t modified);
// The data of the first extra-field block with an id; nullopt when there is
// none or the blocks run past the end.
std::optional<std::string_view> findExtraField(std::string_view extra, std::uint16_t id);
std::optional<std::time_t> findExtendedTimestamp(std::string_view extra);

// Local header of an entry, with the given extra field.
std::string encodeLocalHeader(const EntryInfo& entry, std::string_view extra);
std::string encodeCentralHeader(const EntryInfo& entry);
std::string encodeEndRecord(std::uint32_t entries, std::uint32_t directorySize,
                            std::uint32_t directoryOffset, std::string_view comment);
std::string encodeDescriptor(const EntryInfo& entry);

// DOS attributes and Unix mode of a new entry, in the external-attribute layout.
std::uint32_t externalAttributesOf(std::uint32_t unixMode, bool directory);

} // namespace qvn::engines
