/*
 * Carries entries between the engines' EntryInfo and the byte records of an archive. On the way
 * in, entryOf flattens a stored central record into an EntryInfo; on the way out, fieldsOf fills
 * the fields both headers share, and zipformat lays out the fixed bytes, after which the name,
 * extra field and comment are appended. Nothing here keeps state, so the two headers of an entry
 * agree as long as both are encoded from the same EntryInfo. Questions about folders, links and
 * times are answered on demand from the raw attributes, host byte and extra field.
 */
#include "ZipRecords.h"

#include <algorithm>
#include <limits>

#include "BlockTexts.h"
#include "zipformat/DosTime.h"

namespace qvn::engines {

namespace {

// Stored low byte first, so the id appears in the file as the letters "UT".
constexpr std::uint16_t kExtendedTimestampId = 0x5455;
constexpr std::uint32_t kDosDirectory = 0x10;
constexpr std::uint32_t kDosReadOnly = 0x01;
// The Unix mode bits archives carry, whatever the host.
constexpr std::uint32_t kUnixTypeMask = 0170000;
// The types are values, not separate flags: a link's 0120000 contains a file's 0100000, so mask
// with kUnixTypeMask and compare for equality.
constexpr std::uint32_t kUnixFolder = 0040000;
constexpr std::uint32_t kUnixFile = 0100000;
constexpr std::uint32_t kUnixLink = 0120000;
constexpr std::uint32_t kUnixOwnerWrite = 0200;
constexpr unsigned kHostUnix = 3;
constexpr unsigned kHostMacOsX = 19;

// Keeps the low 16 bits, so names, extra fields and comments must be no longer than 65535 bytes.
std::uint16_t length16(std::size_t size)
{
    return static_cast<std::uint16_t>(size);
}

// The extra field is passed apart from the entry because the local header may carry another one
// than the central header.
zipformat::EntryFields fieldsOf(const EntryInfo& entry, std::string_view extra)
{
    zipformat::EntryFields f;
    f.versionNeeded = entry.versionNeeded;
    f.flags = entry.flags;
    f.method = entry.method;
    // The date is in the upper half, the time in the lower: 0x58214800 splits into date 0x5821
    // (2024-01-01) and time 0x4800 (09:00).
    f.modTime = static_cast<std::uint16_t>(entry.dosTime & 0xFFFF);
    f.modDate = static_cast<std::uint16_t>(entry.dosTime >> 16);
    f.crc = entry.crc;
    f.compressedSize = entry.compressedSize;
    f.size = entry.size;
    f.nameLength = length16(entry.name.size());
    f.extraLength = length16(extra.size());
    return f;
}

} // namespace

// A closing "/" settles it for every host, a closing "\" only where that is a separator; the
// attributes count after that.
bool EntryInfo::isDirectory() const
{
    if (!name.empty() && (name.back() == '/' || (name.back() == '\\' && !madeOnUnix())))
        return true;
    // A Unix mode outranks the DOS bit: with mode 0100644 the entry is no folder even if 0x10 is
    // set.
    auto mode = unixMode();
    return mode ? (*mode & kUnixTypeMask) == kUnixFolder : (externalAttributes & kDosDirectory) != 0;
}

bool EntryInfo::isSymlink() const
{
    auto mode = unixMode();
    return mode && (*mode & kUnixTypeMask) == kUnixLink;
}

bool EntryInfo::madeOnUnix() const
{
    const unsigned host = versionMadeBy >> 8;
    return host == kHostUnix || host == kHostMacOsX;
}

// The value includes the type bits: attributes 0x81A40000 give 0x81A4, which is 0100644. A mode of
// 0 counts as absent, so that isDirectory falls back to the DOS bit.
std::optional<std::uint32_t> EntryInfo::unixMode() const
{
    std::uint32_t mode = externalAttributes >> 16;
    if ((versionMadeBy >> 8) != kHostUnix || mode == 0)
        return std::nullopt;
    return mode;
}

std::time_t EntryInfo::modified() const
{
    // Tried first because it counts single seconds, while DOS time moves in steps of two.
    if (auto t = findExtendedTimestamp(extra))
        return *t;
    return zipformat::dosDateTimeToTime(static_cast<std::uint16_t>(dosTime >> 16),
                                        static_cast<std::uint16_t>(dosTime & 0xFFFF));
}

std::string EntryInfo::nameText() const
{
    return textOfNameBytes(zipformat::entryNameText(name, flags, versionMadeBy));
}

// The stored lengths are not carried over: the encoders take them afresh from the strings, so
// these may change in between.
EntryInfo entryOf(const zipformat::CentralEntry& stored)
{
    const zipformat::CentralHeader& h = stored.header;
    EntryInfo e;
    e.name = stored.name;
    e.versionMadeBy = h.versionMadeBy;
    e.versionNeeded = h.versionNeeded;
    e.flags = h.flags;
    e.method = h.method;
    e.dosTime = static_cast<std::uint32_t>(h.modDate) << 16 | h.modTime;
    e.crc = h.crc;
    e.compressedSize = h.compressedSize;
    e.size = h.size;
    e.internalAttributes = h.internalAttributes;
    e.externalAttributes = h.externalAttributes;
    e.offset = h.localHeaderOffset;
    // Its values are in the header now; a copied entry gets a new offset.
    e.extra = zipformat::withoutExtraField(stored.extra, zipformat::Zip64ExtraId);
    e.comment = stored.comment;
    return e;
}

std::string extendedTimestamp(std::time_t modified)
{
    // The field holds an unsigned 32-bit count of seconds since 1970: a
    // time it cannot hold is left to the DOS date and time.
    // Compared as 64 bits: 32-bit Windows has a 32-bit time_t.
    const auto seconds = static_cast<std::int64_t>(modified);
    if (seconds < 0 || seconds > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max()))
        return {};
    std::string out;
    zipformat::put16(out, kExtendedTimestampId);
    // The size covers what follows it, one flag byte and four bytes of seconds; the whole field
    // takes 9 bytes.
    zipformat::put16(out, 5);
    out.push_back(1); // modification time present
    zipformat::put32(out, static_cast<std::uint32_t>(modified));
    return out;
}

// The modification time comes first after the flag byte, so it is at offset 1 whatever other times
// follow. A field that is too short or has bit 0 clear counts as absent.
std::optional<std::time_t> findExtendedTimestamp(std::string_view extra)
{
    const std::optional<std::string_view> field = zipformat::findExtraField(extra, kExtendedTimestampId);
    if (!field || field->size() < 5 || ((*field)[0] & 1) == 0)
        return std::nullopt;
    // Unsigned, as unzip reads it: times after 2038-01-19 are no earlier ones.
    return static_cast<std::time_t>(zipformat::get32(*field, 1));
}

std::string encodeLocalHeader(const EntryInfo& entry, std::string_view extra)
{
    zipformat::LocalHeader h;
    // Assigns only the shared base part, which leaves the signature at its default.
    static_cast<zipformat::EntryFields&>(h) = fieldsOf(entry, extra);
    if (entry.flags & flag::Descriptor)
        h.crc = h.compressedSize = h.size = 0; // they follow the data
    return zipformat::encodeLocalHeader(h) + entry.name + std::string(extra);
}

// Unlike the local header, this one holds the real CRC and sizes even with the Descriptor flag, so
// the entry's data must be finished before it is encoded.
std::string encodeCentralHeader(const EntryInfo& entry)
{
    zipformat::CentralHeader h;
    static_cast<zipformat::EntryFields&>(h) = fieldsOf(entry, entry.extra);
    h.versionMadeBy = entry.versionMadeBy;
    h.commentLength = length16(entry.comment.size());
    h.internalAttributes = entry.internalAttributes;
    h.externalAttributes = entry.externalAttributes;
    h.localHeaderOffset = static_cast<std::uint32_t>(entry.offset);
    return zipformat::encodeCentralHeader(h) + entry.name + entry.extra + entry.comment;
}

// Both disk numbers stay 0 and both counts are equal, as in an archive on one disk.
std::string encodeEndRecord(std::uint32_t entries, std::uint32_t directorySize,
                            std::uint32_t directoryOffset, std::string_view comment)
{
    zipformat::EndRecord r;
    // Beyond 65534 entries all ones: the ZIP64 end record counts them.
    r.entriesOnDisk = r.totalEntries = static_cast<std::uint16_t>(std::min<std::uint32_t>(entries, 0xFFFF));
    r.centralDirSize = directorySize;
    r.centralDirOffset = directoryOffset;
    r.commentLength = length16(comment.size());
    return zipformat::encodeEndRecord(r) + std::string(comment);
}

std::string encodeDescriptor(const EntryInfo& entry)
{
    std::string out;
    zipformat::put32(out, zipformat::DescriptorSignature);
    zipformat::put32(out, entry.crc);
    zipformat::put32(out, entry.compressedSize);
    zipformat::put32(out, entry.size);
    return out;
}

// A folder with permissions 0555 gives 0x416D0011: mode 040555 above, the DOS folder and read-only
// bits below. Permissions must not contain type bits, since they are combined with the type by OR.
std::uint32_t externalAttributesOf(std::uint32_t permissions, bool directory)
{
    std::uint32_t dos = directory ? kDosDirectory : 0;
    if ((permissions & kUnixOwnerWrite) == 0)
        dos |= kDosReadOnly;
    return ((directory ? kUnixFolder : kUnixFile) | permissions) << 16 | dos;
}

} // namespace qvn::engines
