/*
 * Reads the entry list of a ZIP file, starting from its end, and works out where each entry's data
 * lies. readZipDirectory() finds the end record, applies ZIP64 values, then walks the central
 * directory and corrects the stored offsets for data put ahead of the archive. Its result goes to
 * entryDataOffsets(), which reads the local headers, and both go to refuseOverlaps(). Damage that
 * prevents reading raises FormatError, while end record values that merely contradict what was
 * found are described in the directory's disagreement text.
 */
#include "ZipDirectory.h"

#include <algorithm>

#include "EngineError.h"
#include "HostIo.h"

namespace qvn::engines {

namespace {

constexpr const char* kTooLarge = "the archive is larger than 2 GiB; qvnlink handles archives up to 2 GiB";

std::string readAt(int fd, std::int64_t offset, std::size_t size)
{
    std::string data(size, '\0');
    // A short read is an error here, unlike in readerOf(), which returns what there is.
    if (preadFull(fd, data.data(), size, offset) != size)
        throw FormatError("the archive is truncated");
    return data;
}

// The file from a position on, read ahead in blocks.
class FdSource final : public zipformat::BlockSource {
public:
    FdSource(int fd, std::int64_t position) : fd_(fd), position_(position) {}

private:
    std::size_t readBlock(char* buffer, std::size_t size) override
    {
        const std::size_t n = preadFull(fd_, buffer, size, position_);
        // Moves on by what was really read, so the next block continues there and at the end of
        // the file 0 comes back.
        position_ += static_cast<std::int64_t>(n);
        return n;
    }

    int fd_;
    std::int64_t position_;
};

// Up to `size` bytes of the file at a position, fewer at its end.
zipformat::ReadAt readerOf(int fd)
{
    return [fd](std::int64_t position, std::size_t size) {
        std::string data(size, '\0');
        data.resize(preadFull(fd, data.data(), size, position));
        return data;
    };
}

// Gives the first contradiction found, or nothing. walked is the number of bytes the entries took,
// and shift is the found start of the directory minus the stored one: found at 900 but stored as
// 1000 gives -100, told as 100 bytes after where it lies.
std::optional<std::string> disagreementOf(const zipformat::ArchiveEnd& end, std::int64_t walked, std::int64_t shift)
{
    if (end.entriesOnDisk != end.totalEntries)
        return "its end record counts " + std::to_string(end.entriesOnDisk) + " entries on this disk but " +
               std::to_string(end.totalEntries) + " in all";
    if (static_cast<std::uint64_t>(walked) != end.centralDirSize)
        return "its end record gives a central directory of " + std::to_string(end.centralDirSize) +
               " bytes, but its " + std::to_string(end.totalEntries) + " entries take " + std::to_string(walked);
    if (shift < 0)
        return "its end record places the central directory " + std::to_string(-shift) +
               " bytes after where it lies";
    return std::nullopt;
}

} // namespace

ZipDirectory readZipDirectory(int fd, std::int64_t fileSize)
{
    if (fileSize > kMaxSize)
        throw FormatError(kTooLarge);
    if (fileSize < static_cast<std::int64_t>(zipformat::EndRecordSize))
        throw FormatError("this is not a ZIP archive (too short)");
    const std::optional<std::int64_t> found = zipformat::locateEndRecord(fileSize, readerOf(fd));
    if (!found)
        throw FormatError("this is not a ZIP archive (no end-of-central-directory record)");
    const std::int64_t endAt = *found;
    const zipformat::EndRecord record = zipformat::decodeEndRecord(readAt(fd, endAt, zipformat::EndRecordSize));
    zipformat::ArchiveEnd end;
    const zipformat::Zip64Read zip64 = zipformat::readArchiveEnd(record, endAt, readerOf(fd), end);
    if (zip64 == zipformat::Zip64Read::TooLarge)
        throw FormatError(kTooLarge);
    if (zip64 == zipformat::Zip64Read::Damaged)
        throw FormatError("the ZIP64 end record is missing or cut short");
    // Tested before the multi-disk case, so that implausible numbers are reported as no ZIP
    // archive rather than as an unsupported one.
    if (end.thisDisk > zipformat::MaxDiskNumber || end.centralDirDisk > zipformat::MaxDiskNumber)
        throw FormatError("this is not a ZIP archive (disk numbers beyond 1000)");
    if (end.thisDisk != 0 || end.centralDirDisk != 0)
        throw FormatError("archives spread over several disks are not supported");

    ZipDirectory dir;
    // A comment cut short by the end of the file is no comment.
    dir.comment.resize(record.commentLength);
    const auto commentAt = endAt + static_cast<std::int64_t>(zipformat::EndRecordSize);
    if (preadFull(fd, dir.comment.data(), dir.comment.size(), commentAt) != dir.comment.size())
        dir.comment.clear();
    const std::optional<std::int64_t> start = zipformat::centralDirectoryStart(end);
    const auto storedOffset = static_cast<std::int64_t>(end.centralDirOffset);
    // With no entries to walk, a start that cannot be worked out is no error: the directory's end
    // serves instead. A stored directory size other than 0 still shows up as a disagreement.
    if (end.totalEntries == 0) {
        dir.directoryOffset = dir.prefixSize = start.value_or(end.directoryEnd);
        dir.disagreement = disagreementOf(end, 0, dir.directoryOffset - storedOffset);
        return dir;
    }
    if (!start)
        throw FormatError("the central directory is damaged (it would start before the file)");
    dir.directoryOffset = *start;
    // An upper bound that the loop lowers to the smallest entry offset: entries at 500 and 800
    // before a directory at 1500 leave 500.
    dir.prefixSize = *start;

    // With 500 bytes put in front of an archive whose stored directory offset is 1000, the
    // directory is found at 1500; the shift of 500 then moves an entry stored at 0 to 500.
    const std::int64_t shift = *start - storedOffset; // data ahead of the archive proper
    FdSource source(fd, *start);
    dir.entries.reserve(static_cast<std::size_t>(end.totalEntries));
    for (std::uint64_t i = 0; i < end.totalEntries; ++i) {
        zipformat::CentralEntry stored;
        const zipformat::EntryRead outcome = zipformat::readCentralEntry(source, stored);
        if (outcome == zipformat::EntryRead::TooLarge)
            throw FormatError(kTooLarge, 0, stored.name);
        if (outcome != zipformat::EntryRead::Done)
            throw FormatError("the central directory is damaged (entry " + std::to_string(i + 1) + " of " +
                              std::to_string(end.totalEntries) + " cannot be read)");
        EntryInfo e = entryOf(stored);
        e.offset += shift;
        // An offset that is negative after the shift is left out of the prefix; the entry stays in
        // the list, and entryDataOffset() refuses it later.
        if (e.offset >= 0)
            dir.prefixSize = std::min(dir.prefixSize, e.offset);
        dir.entries.push_back(std::move(e));
    }
    // Has to wait for the end of the walk, when consumed() covers the bytes of the whole list.
    dir.disagreement = disagreementOf(end, source.consumed(), shift);
    return dir;
}

std::vector<std::optional<std::int64_t>> entryDataOffsets(int fd, const ZipDirectory& directory)
{
    std::vector<std::optional<std::int64_t>> offsets;
    offsets.reserve(directory.entries.size());
    for (const EntryInfo& e : directory.entries) {
        try {
            // The start of the central directory is the limit, as entry data has to end before it.
            offsets.emplace_back(entryDataOffset(fd, e, directory.directoryOffset));
        } catch (const FormatError&) {
            // An empty slot keeps index i matching entries[i], and one damaged entry does not hide
            // the others. Exceptions other than FormatError pass through.
            offsets.emplace_back();
        }
    }
    return offsets;
}

// dataOffsets must run parallel to the directory's entries, as entryDataOffsets() returns them. A
// span reaches from the local header to the end of the compressed data; entries without a data
// offset have no known span and are skipped.
void refuseOverlaps(const ZipDirectory& directory, const std::vector<std::optional<std::int64_t>>& dataOffsets)
{
    struct Span {
        std::int64_t start;
        std::int64_t dataEnd;
    };
    std::vector<Span> spans;
    spans.reserve(directory.entries.size());
    for (std::size_t i = 0; i < directory.entries.size(); ++i)
        if (dataOffsets[i])
            spans.push_back({directory.entries[i].offset, *dataOffsets[i] + directory.entries[i].compressedSize});
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    // After sorting by start, comparing neighbours is enough, as an overlap further apart also
    // shows between two neighbours. A span of 0 to 130 refuses a next start of 100 but allows 130.
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].start == spans[i - 1].start || spans[i].start < spans[i - 1].dataEnd)
            throw FormatError("entries of the archive overlap (the way \"zip bombs\" multiply their data)");
}

std::int64_t entryDataOffset(int fd, const EntryInfo& entry, std::int64_t limit)
{
    // The fixed header must fit before the limit too: with its 30 bytes and a limit of 1500, an
    // entry at 1480 is refused before reading.
    if (entry.offset < 0 || entry.offset + static_cast<std::int64_t>(zipformat::LocalHeaderSize) > limit)
        throw FormatError("the entry lies outside the archive", 0, entry.name);
    return entryDataOffset(entry, readAt(fd, entry.offset, zipformat::LocalHeaderSize), limit);
}

// Works on header bytes already in memory, so a caller that has read them needs no second read.
std::int64_t entryDataOffset(const EntryInfo& entry, std::string_view localHeader, std::int64_t limit)
{
    if (!zipformat::hasSignature(localHeader, 0, zipformat::LocalHeaderSignature))
        throw FormatError("the local header is missing", 0, entry.name);
    const zipformat::LocalHeader local = zipformat::decodeLocalHeader(localHeader);
    // Name and extra lengths come from the local header, since they may differ from the central
    // directory's: offset 500, 30 fixed bytes, a name of 8 and an extra field of 20 put the data
    // at 558.
    const std::int64_t data = entry.offset + static_cast<std::int64_t>(zipformat::LocalHeaderSize) +
                              local.nameLength + local.extraLength;
    // The size comes from the central directory, because the local header may hold 0 when the
    // sizes follow the data. Data ending exactly at the limit is accepted.
    if (data + static_cast<std::int64_t>(entry.compressedSize) > limit)
        throw FormatError("the entry's data runs past the end of its place in the archive", 0, entry.name);
    return data;
}

} // namespace qvn::engines
