#include "ZipDirectory.h"

#include <algorithm>
#include <limits>

#include "Bytes.h"
#include "EngineError.h"
#include "Fd.h"

namespace qvn::engines {

namespace {

constexpr std::size_t kMaxCommentSize = 0xFFFF;

std::string readAt(int fd, std::int64_t offset, std::size_t size)
{
    std::string data(size, '\0');
    if (preadFull(fd, data.data(), size, offset) != size)
        throw FormatError("the archive is truncated");
    return data;
}

// Position of the end record: the last signature whose comment length
// reaches exactly to the end of the file.
std::int64_t findEndRecord(int fd, std::int64_t fileSize)
{
    if (fileSize < static_cast<std::int64_t>(kEndRecordSize))
        throw FormatError("the file is too short to be an archive");
    std::int64_t tailSize = std::min<std::int64_t>(fileSize, kEndRecordSize + kMaxCommentSize);
    std::int64_t tailStart = fileSize - tailSize;
    std::string tail = readAt(fd, tailStart, static_cast<std::size_t>(tailSize));
    for (std::size_t at = tail.size() - kEndRecordSize + 1; at-- > 0;) {
        if (get32(tail, at) == kEndSignature && at + kEndRecordSize + get16(tail, at + 20) == tail.size())
            return tailStart + static_cast<std::int64_t>(at);
    }
    throw FormatError("no end-of-central-directory record found");
}

EntryInfo parseCentralHeader(std::string_view cd, std::size_t& at)
{
    if (at + kCentralHeaderSize > cd.size() || get32(cd, at) != kCentralSignature)
        throw FormatError("the central directory is damaged");
    EntryInfo e;
    e.versionMadeBy = get16(cd, at + 4);
    e.versionNeeded = get16(cd, at + 6);
    e.flags = get16(cd, at + 8);
    e.method = get16(cd, at + 10);
    e.dosTime = get32(cd, at + 12);
    e.crc = get32(cd, at + 16);
    e.compressedSize = get32(cd, at + 20);
    e.size = get32(cd, at + 24);
    std::size_t nameSize = get16(cd, at + 28);
    std::size_t extraSize = get16(cd, at + 30);
    std::size_t commentSize = get16(cd, at + 32);
    if (get16(cd, at + 34) != 0)
        throw FormatError("split archives are not supported");
    e.internalAttributes = get16(cd, at + 36);
    e.externalAttributes = get32(cd, at + 38);
    e.offset = get32(cd, at + 42);
    std::size_t end = at + kCentralHeaderSize + nameSize + extraSize + commentSize;
    if (end > cd.size())
        throw FormatError("the central directory is damaged");
    std::size_t p = at + kCentralHeaderSize;
    e.name.assign(cd.substr(p, nameSize));
    e.extra.assign(cd.substr(p + nameSize, extraSize));
    e.comment.assign(cd.substr(p + nameSize + extraSize, commentSize));
    at = end;
    return e;
}

} // namespace

ZipDirectory readZipDirectory(int fd, std::int64_t fileSize)
{
    if (fileSize > kMaxSize)
        throw FormatError("archives of 2 GiB and more are not supported");
    std::int64_t endAt = findEndRecord(fd, fileSize);
    std::string end = readAt(fd, endAt, kEndRecordSize);
    if (endAt >= 20 && get32(readAt(fd, endAt - 20, 4), 0) == kZip64LocatorSignature)
        throw FormatError("ZIP64 archives are not supported");
    if (get16(end, 4) != 0 || get16(end, 6) != 0 || get16(end, 8) != get16(end, 10))
        throw FormatError("split archives are not supported");
    std::uint32_t count = get16(end, 10);
    std::int64_t cdSize = get32(end, 12);
    std::int64_t cdOffset = get32(end, 16);
    if (cdSize > endAt)
        throw FormatError("the central directory is damaged");

    ZipDirectory dir;
    dir.comment = readAt(fd, endAt + static_cast<std::int64_t>(kEndRecordSize), get16(end, 20));
    dir.directoryOffset = endAt - cdSize;
    std::int64_t shift = dir.directoryOffset - cdOffset; // data ahead of the archive proper
    if (shift < 0)
        throw FormatError("the central directory is damaged");

    std::string cd = readAt(fd, dir.directoryOffset, static_cast<std::size_t>(cdSize));
    std::size_t at = 0;
    dir.entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        EntryInfo e = parseCentralHeader(cd, at);
        e.offset += shift;
        if (e.offset + static_cast<std::int64_t>(kLocalHeaderSize) > dir.directoryOffset)
            throw FormatError("an entry lies outside the archive", 0, e.name);
        dir.entries.push_back(std::move(e));
    }
    dir.prefixSize = dir.directoryOffset;
    for (const auto& e : dir.entries)
        dir.prefixSize = std::min(dir.prefixSize, e.offset);
    return dir;
}

std::int64_t entryDataOffset(int fd, const EntryInfo& entry, std::int64_t limit)
{
    std::string header = readAt(fd, entry.offset, kLocalHeaderSize);
    if (get32(header, 0) != kLocalSignature)
        throw FormatError("the local header is missing", 0, entry.name);
    std::int64_t data = entry.offset + static_cast<std::int64_t>(kLocalHeaderSize) + get16(header, 26) +
                        get16(header, 28);
    if (data + static_cast<std::int64_t>(entry.compressedSize) > limit)
        throw FormatError("the entry's data runs past the end of the archive", 0, entry.name);
    return data;
}

} // namespace qvn::engines
