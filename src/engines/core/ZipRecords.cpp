#include "ZipRecords.h"

#include <sys/stat.h>

#include "Bytes.h"
#include "DosTime.h"

namespace qvn::engines {

namespace {
constexpr std::uint16_t kExtendedTimestampId = 0x5455;
constexpr std::uint32_t kDosDirectory = 0x10;
constexpr std::uint32_t kDosReadOnly = 0x01;
} // namespace

bool EntryInfo::isDirectory() const
{
    if (!name.empty() && (name.back() == '/' || name.back() == '\\'))
        return true;
    auto mode = unixMode();
    return mode ? S_ISDIR(*mode) : (externalAttributes & kDosDirectory) != 0;
}

bool EntryInfo::isSymlink() const
{
    auto mode = unixMode();
    return mode && S_ISLNK(*mode);
}

std::optional<std::uint32_t> EntryInfo::unixMode() const
{
    std::uint32_t mode = externalAttributes >> 16;
    if ((versionMadeBy >> 8) != 3 || mode == 0)
        return std::nullopt;
    return mode;
}

std::time_t EntryInfo::modified() const
{
    if (auto t = findExtendedTimestamp(extra))
        return *t;
    return fromDosDateTime(dosTime);
}

std::string extendedTimestamp(std::time_t modified)
{
    std::string out;
    put16(out, kExtendedTimestampId);
    put16(out, 5);
    out.push_back(1); // modification time present
    put32(out, static_cast<std::uint32_t>(modified));
    return out;
}

std::optional<std::string_view> findExtraField(std::string_view extra, std::uint16_t wanted)
{
    std::size_t at = 0;
    while (at + 4 <= extra.size()) {
        const std::uint16_t id = get16(extra, at);
        const std::size_t size = get16(extra, at + 2);
        if (at + 4 + size > extra.size())
            break;
        if (id == wanted)
            return extra.substr(at + 4, size);
        at += 4 + size;
    }
    return std::nullopt;
}

std::optional<std::time_t> findExtendedTimestamp(std::string_view extra)
{
    const std::optional<std::string_view> field = findExtraField(extra, kExtendedTimestampId);
    if (!field || field->size() < 5 || ((*field)[0] & 1) == 0)
        return std::nullopt;
    return static_cast<std::time_t>(static_cast<std::int32_t>(get32(*field, 1)));
}

std::string encodeLocalHeader(const EntryInfo& entry, std::string_view extra)
{
    bool descriptor = (entry.flags & flag::Descriptor) != 0;
    std::string out;
    out.reserve(kLocalHeaderSize + entry.name.size() + extra.size());
    put32(out, kLocalSignature);
    put16(out, entry.versionNeeded);
    put16(out, entry.flags);
    put16(out, entry.method);
    put32(out, entry.dosTime);
    put32(out, descriptor ? 0 : entry.crc);
    put32(out, descriptor ? 0 : entry.compressedSize);
    put32(out, descriptor ? 0 : entry.size);
    put16(out, static_cast<std::uint32_t>(entry.name.size()));
    put16(out, static_cast<std::uint32_t>(extra.size()));
    out += entry.name;
    out += extra;
    return out;
}

std::string encodeCentralHeader(const EntryInfo& entry)
{
    std::string out;
    out.reserve(kCentralHeaderSize + entry.name.size() + entry.extra.size() + entry.comment.size());
    put32(out, kCentralSignature);
    put16(out, entry.versionMadeBy);
    put16(out, entry.versionNeeded);
    put16(out, entry.flags);
    put16(out, entry.method);
    put32(out, entry.dosTime);
    put32(out, entry.crc);
    put32(out, entry.compressedSize);
    put32(out, entry.size);
    put16(out, static_cast<std::uint32_t>(entry.name.size()));
    put16(out, static_cast<std::uint32_t>(entry.extra.size()));
    put16(out, static_cast<std::uint32_t>(entry.comment.size()));
    put16(out, 0); // disk number
    put16(out, entry.internalAttributes);
    put32(out, entry.externalAttributes);
    put32(out, static_cast<std::uint32_t>(entry.offset));
    out += entry.name;
    out += entry.extra;
    out += entry.comment;
    return out;
}

std::string encodeEndRecord(std::uint32_t entries, std::uint32_t directorySize,
                            std::uint32_t directoryOffset, std::string_view comment)
{
    std::string out;
    put32(out, kEndSignature);
    put16(out, 0);
    put16(out, 0);
    put16(out, entries);
    put16(out, entries);
    put32(out, directorySize);
    put32(out, directoryOffset);
    put16(out, static_cast<std::uint32_t>(comment.size()));
    out += comment;
    return out;
}

std::string encodeDescriptor(const EntryInfo& entry)
{
    std::string out;
    put32(out, kDescriptorSignature);
    put32(out, entry.crc);
    put32(out, entry.compressedSize);
    put32(out, entry.size);
    return out;
}

std::uint32_t externalAttributesOf(std::uint32_t unixMode, bool directory)
{
    std::uint32_t dos = directory ? kDosDirectory : 0;
    if ((unixMode & S_IWUSR) == 0)
        dos |= kDosReadOnly;
    return unixMode << 16 | dos;
}

} // namespace qvn::engines
