/*
 * Translates ZIP records between byte strings and structs, and finds an archive's directory from
 * the end of its file. The small get and put functions carry the record codecs; on top of them,
 * the search for the end record tests each candidate by resolving its ZIP64 values and looking for
 * a central header where the directory should start. Entries are then read in sequence from a
 * source, with their own ZIP64 values filled in. File access goes through callbacks or virtual
 * reads, so nothing here opens a file.
 */
#include "zipformat/ZipFormat.h"

#include <algorithm>

namespace qvn::zipformat {

// Does no bounds check: the caller must make sure that at + 1 lies within the bytes. The casts to
// unsigned char keep bytes from 0x80 on from being sign-extended into the other half.
std::uint16_t get16(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

std::uint32_t get32(std::string_view bytes, std::size_t at)
{
    // The high half is widened before the shift, since a uint16_t would be promoted to int and
    // could be shifted into its sign bit.
    return get16(bytes, at) | (static_cast<std::uint32_t>(get16(bytes, at + 2)) << 16);
}

// Writes the low 16 bits and drops the rest without notice, so a larger value must have been
// replaced by its marker beforehand.
void put16(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

std::uint64_t get64(std::string_view bytes, std::size_t at)
{
    return get32(bytes, at) | (static_cast<std::uint64_t>(get32(bytes, at + 4)) << 32);
}

void put64(std::string& out, std::uint64_t value)
{
    put32(out, static_cast<std::uint32_t>(value & 0xFFFFFFFF));
    put32(out, static_cast<std::uint32_t>(value >> 32));
}

// The length test comes first because get32 reads unchecked; a position too near the end simply
// has no signature.
bool hasSignature(std::string_view bytes, std::size_t at, std::uint32_t signature)
{
    return at + 4 <= bytes.size() && get32(bytes, at) == signature;
}

EndRecord decodeEndRecord(std::string_view bytes)
{
    EndRecord r;
    r.signature = get32(bytes, 0);
    r.thisDisk = get16(bytes, 4);
    r.centralDirDisk = get16(bytes, 6);
    r.entriesOnDisk = get16(bytes, 8);
    r.totalEntries = get16(bytes, 10);
    r.centralDirSize = get32(bytes, 12);
    r.centralDirOffset = get32(bytes, 16);
    r.commentLength = get16(bytes, 20);
    return r;
}

std::string encodeEndRecord(const EndRecord& r)
{
    std::string out;
    out.reserve(EndRecordSize);
    put32(out, r.signature);
    put16(out, r.thisDisk);
    put16(out, r.centralDirDisk);
    put16(out, r.entriesOnDisk);
    put16(out, r.totalEntries);
    put32(out, r.centralDirSize);
    put32(out, r.centralDirOffset);
    put16(out, r.commentLength);
    return out;
}

namespace {

// The shared block is 26 bytes long. It starts at 6 in a central header, after the signature and
// versionMadeBy, and at 4 in a local one, so it ends at 32 and 30.
EntryFields decodeEntryFields(std::string_view bytes, std::size_t at)
{
    EntryFields f;
    f.versionNeeded = get16(bytes, at);
    f.flags = get16(bytes, at + 2);
    f.method = get16(bytes, at + 4);
    f.modTime = get16(bytes, at + 6);
    f.modDate = get16(bytes, at + 8);
    f.crc = get32(bytes, at + 10);
    f.compressedSize = get32(bytes, at + 14);
    f.size = get32(bytes, at + 18);
    f.nameLength = get16(bytes, at + 22);
    f.extraLength = get16(bytes, at + 24);
    return f;
}

// The order of these calls is the stored layout and must match the offsets in decodeEntryFields.
void encodeEntryFields(std::string& out, const EntryFields& f)
{
    put16(out, f.versionNeeded);
    put16(out, f.flags);
    put16(out, f.method);
    put16(out, f.modTime);
    put16(out, f.modDate);
    put32(out, f.crc);
    put32(out, f.compressedSize);
    put32(out, f.size);
    put16(out, f.nameLength);
    put16(out, f.extraLength);
}

} // namespace

CentralHeader decodeCentralHeader(std::string_view bytes)
{
    CentralHeader h;
    // Assigns only the EntryFields base of the header; the central header's own fields follow
    // below.
    static_cast<EntryFields&>(h) = decodeEntryFields(bytes, 6);
    h.signature = get32(bytes, 0);
    h.versionMadeBy = get16(bytes, 4);
    h.commentLength = get16(bytes, 32);
    h.diskNumberStart = get16(bytes, 34);
    h.internalAttributes = get16(bytes, 36);
    h.externalAttributes = get32(bytes, 38);
    h.localHeaderOffset = get32(bytes, 42);
    return h;
}

std::string encodeCentralHeader(const CentralHeader& h)
{
    std::string out;
    out.reserve(CentralHeaderSize);
    put32(out, h.signature);
    put16(out, h.versionMadeBy);
    encodeEntryFields(out, h);
    put16(out, h.commentLength);
    put16(out, h.diskNumberStart);
    put16(out, h.internalAttributes);
    put32(out, h.externalAttributes);
    put32(out, h.localHeaderOffset);
    return out;
}

LocalHeader decodeLocalHeader(std::string_view bytes)
{
    LocalHeader h;
    static_cast<EntryFields&>(h) = decodeEntryFields(bytes, 4);
    h.signature = get32(bytes, 0);
    return h;
}

std::string encodeLocalHeader(const LocalHeader& h)
{
    std::string out;
    out.reserve(LocalHeaderSize);
    put32(out, h.signature);
    encodeEntryFields(out, h);
    return out;
}

Zip64Locator decodeZip64Locator(std::string_view bytes)
{
    Zip64Locator l;
    l.signature = get32(bytes, 0);
    l.endRecordDisk = get32(bytes, 4);
    l.endRecordOffset = get64(bytes, 8);
    l.totalDisks = get32(bytes, 16);
    return l;
}

std::string encodeZip64Locator(const Zip64Locator& l)
{
    std::string out;
    out.reserve(Zip64LocatorSize);
    put32(out, l.signature);
    put32(out, l.endRecordDisk);
    put64(out, l.endRecordOffset);
    put32(out, l.totalDisks);
    return out;
}

Zip64EndRecord decodeZip64EndRecord(std::string_view bytes)
{
    Zip64EndRecord r;
    r.signature = get32(bytes, 0);
    r.recordSize = get64(bytes, 4);
    r.versionMadeBy = get16(bytes, 12);
    r.versionNeeded = get16(bytes, 14);
    r.thisDisk = get32(bytes, 16);
    r.centralDirDisk = get32(bytes, 20);
    r.entriesOnDisk = get64(bytes, 24);
    r.totalEntries = get64(bytes, 32);
    r.centralDirSize = get64(bytes, 40);
    r.centralDirOffset = get64(bytes, 48);
    return r;
}

std::string encodeZip64EndRecord(const Zip64EndRecord& r)
{
    std::string out;
    out.reserve(Zip64EndRecordSize);
    put32(out, r.signature);
    put64(out, r.recordSize);
    put16(out, r.versionMadeBy);
    put16(out, r.versionNeeded);
    put32(out, r.thisDisk);
    put32(out, r.centralDirDisk);
    put64(out, r.entriesOnDisk);
    put64(out, r.totalEntries);
    put64(out, r.centralDirSize);
    put64(out, r.centralDirOffset);
    return out;
}

namespace {

constexpr std::uint16_t Marker16 = 0xFFFF;
constexpr std::uint32_t Marker32 = 0xFFFFFFFF;

// The ZIP64 end record the locator leads to, and its position: where the
// locator says, else right before the locator.
std::optional<std::pair<Zip64EndRecord, std::int64_t>> findZip64EndRecord(std::int64_t locatorPosition,
                                                                           const Zip64Locator& locator,
                                                                           const ReadAt& readAt)
{
    // The latest place where a whole record fits ahead of the locator. It is also the fallback
    // position when the stored offset leads nowhere.
    const auto before = locatorPosition - static_cast<std::int64_t>(Zip64EndRecordSize);
    if (before < 0)
        return std::nullopt;
    for (const std::uint64_t position : {locator.endRecordOffset, static_cast<std::uint64_t>(before)}) {
        // An offset past this point would make the record overlap the locator. The test also keeps
        // a huge 64-bit offset from turning negative in the cast below.
        if (position > static_cast<std::uint64_t>(before))
            continue;
        const auto at = static_cast<std::int64_t>(position);
        // With 100 bytes put ahead of an archive, a locator naming 5200 finds no signature there,
        // and the second round finds the record at 5300.
        const std::string bytes = readAt(at, Zip64EndRecordSize);
        if (bytes.size() == Zip64EndRecordSize && hasSignature(bytes, 0, Zip64EndRecordSignature))
            return std::pair{decodeZip64EndRecord(bytes), at};
    }
    return std::nullopt;
}

} // namespace

Zip64Read readArchiveEnd(const EndRecord& end, std::int64_t endPosition, const ReadAt& readAt, ArchiveEnd& out)
{
    // The plain values go in first, so that an archive without ZIP64 is complete at the early
    // returns and only marked fields need replacing later.
    out.thisDisk = end.thisDisk;
    out.centralDirDisk = end.centralDirDisk;
    out.entriesOnDisk = end.entriesOnDisk;
    out.totalEntries = end.totalEntries;
    out.centralDirSize = end.centralDirSize;
    out.centralDirOffset = end.centralDirOffset;
    out.directoryEnd = endPosition;
    const auto locatorPosition = endPosition - static_cast<std::int64_t>(Zip64LocatorSize);
    // No room for a locator, or no locator signature below, means an ordinary archive, not damage.
    if (locatorPosition < 0)
        return Zip64Read::Fits;
    const std::string locatorBytes = readAt(locatorPosition, Zip64LocatorSize);
    if (locatorBytes.size() != Zip64LocatorSize || !hasSignature(locatorBytes, 0, Zip64LocatorSignature))
        return Zip64Read::Fits;
    const auto found = findZip64EndRecord(locatorPosition, decodeZip64Locator(locatorBytes), readAt);
    if (!found)
        return Zip64Read::Damaged;
    const auto& [zip64, position] = *found;
    // The directory now ends at the ZIP64 record instead of the end record. The position where it
    // was found is used, not the one the locator states.
    out.directoryEnd = position;
    // Each field is judged on its own: with entry counts of 0xFFFF but a directory size of 3000,
    // the counts come from the ZIP64 record and 3000 stays.
    if (end.thisDisk == Marker16)
        out.thisDisk = zip64.thisDisk;
    if (end.centralDirDisk == Marker16)
        out.centralDirDisk = zip64.centralDirDisk;
    if (end.entriesOnDisk == Marker16)
        out.entriesOnDisk = zip64.entriesOnDisk;
    if (end.totalEntries == Marker16)
        out.totalEntries = zip64.totalEntries;
    if (end.centralDirSize == Marker32)
        out.centralDirSize = zip64.centralDirSize;
    if (end.centralDirOffset == Marker32)
        out.centralDirOffset = zip64.centralDirOffset;
    // Checked after the replacement, as the ZIP64 record may hold any 64-bit value. On TooLarge,
    // out is already filled in.
    for (const std::uint64_t value : {out.entriesOnDisk, out.totalEntries, out.centralDirSize, out.centralDirOffset})
        if (value > MaxValue)
            return Zip64Read::TooLarge;
    return Zip64Read::Fits;
}

// The record goes right after the directory: for 200 bytes at 5000, the locator names 5200 and
// itself lands at 5256. The result is 76 bytes. Signatures, versions and disk numbers keep the
// structs' defaults, which describe a single disk.
std::string encodeZip64End(std::uint64_t entries, std::uint64_t directorySize, std::uint64_t directoryOffset)
{
    Zip64EndRecord record;
    record.entriesOnDisk = record.totalEntries = entries;
    record.centralDirSize = directorySize;
    record.centralDirOffset = directoryOffset;
    Zip64Locator locator;
    locator.endRecordOffset = directoryOffset + directorySize;
    return encodeZip64EndRecord(record) + encodeZip64Locator(locator);
}

namespace {

bool startsWithCentralHeader(std::int64_t position, const ReadAt& readAt)
{
    // A short read near the end of the file yields fewer than 4 bytes, which hasSignature turns
    // into false.
    return position >= 0 && hasSignature(readAt(position, 4), 0, CentralHeaderSignature);
}

// Whether an end record found at a position describes a central directory
// that is there (see locateEndRecord).
bool endRecordHolds(const EndRecord& record, std::int64_t position, const ReadAt& readAt)
{
    ArchiveEnd end;
    // Only damage rules a candidate out here. TooLarge goes on to the checks below, so that an
    // archive beyond the limit can still be located and reported as such.
    if (readArchiveEnd(record, position, readAt, end) == Zip64Read::Damaged)
        return false;
    if (end.thisDisk > MaxDiskNumber || end.centralDirDisk > MaxDiskNumber || end.centralDirDisk > end.thisDisk ||
        end.entriesOnDisk > end.totalEntries)
        return false;
    if (end.thisDisk != 0) {
        // A directory that starts on an earlier disk cannot be looked at here.
        return end.centralDirDisk != end.thisDisk ||
               startsWithCentralHeader(static_cast<std::int64_t>(end.centralDirOffset), readAt);
    }
    // Without entries there is no central header to look for, so the offset has to match instead.
    // A file of just the 22-byte end record passes with size 0, offset 0 and directoryEnd 0.
    if (end.totalEntries == 0)
        return end.centralDirSize == 0 && static_cast<std::int64_t>(end.centralDirOffset) == end.directoryEnd;
    const std::optional<std::int64_t> start = centralDirectoryStart(end);
    return start && startsWithCentralHeader(*start, readAt);
}

bool endsTheFile(const EndRecord& record, std::int64_t position, std::int64_t fileSize)
{
    // A record at 1000 with a 5-byte comment ends a file of 1027 bytes.
    return position + static_cast<std::int64_t>(EndRecordSize) + record.commentLength == fileSize;
}

} // namespace

// Works in two passes: a cheap look at the last 22 bytes, then a backward scan of the whole
// window.
std::optional<std::int64_t> locateEndRecord(std::int64_t fileSize, const ReadAt& readAt)
{
    const auto recordSize = static_cast<std::int64_t>(EndRecordSize);
    if (fileSize < recordSize)
        return std::nullopt;
    const std::int64_t last = fileSize - recordSize;
    const std::string lastBytes = readAt(last, EndRecordSize);
    if (lastBytes.size() == EndRecordSize && hasSignature(lastBytes, 0, EndRecordSignature)) {
        const EndRecord record = decodeEndRecord(lastBytes);
        // At this position only a comment length of 0 can reach the end of the file. Otherwise the
        // signature may be part of a comment, and the scan decides.
        if (endsTheFile(record, last, fileSize) && endRecordHolds(record, last, readAt))
            return last;
    }

    // A file shorter than the window is read whole, so windowStart is then 0.
    const std::int64_t windowSize = std::min(fileSize, static_cast<std::int64_t>(EndRecordWindow));
    const std::int64_t windowStart = fileSize - windowSize;
    const std::string window = readAt(windowStart, static_cast<std::size_t>(windowSize));
    if (window.size() != static_cast<std::size_t>(windowSize))
        return std::nullopt;
    std::optional<std::int64_t> nearest;
    std::optional<std::int64_t> holding;
    // Starts at the last offset with room for 22 bytes and counts down to 0. The window holds at
    // least 22 bytes, as checked above, so the subtraction cannot wrap; a 22-byte window is tried
    // at offset 0 only.
    for (std::size_t at = window.size() - EndRecordSize + 1; at-- > 0;) {
        if (!hasSignature(window, at, EndRecordSignature))
            continue;
        // Offsets in the window become file positions, which the checks and the result are based
        // on.
        const std::int64_t position = windowStart + static_cast<std::int64_t>(at);
        if (!nearest)
            nearest = position;
        const EndRecord record = decodeEndRecord(std::string_view(window).substr(at));
        if (!endRecordHolds(record, position, readAt))
            continue;
        // The scan runs from the end, so the first candidate to pass both tests is the nearest one
        // and settles the search. A weaker match is only remembered, since a better one may lie
        // further ahead.
        if (endsTheFile(record, position, fileSize))
            return position;
        if (!holding)
            holding = position;
    }
    // Neither is set when no signature was found, which gives nullopt.
    return holding ? holding : nearest;
}

std::optional<std::int64_t> centralDirectoryStart(const ArchiveEnd& end)
{
    // With the directory ending at 5300 and 200 bytes long, the start is 5100, even if the stored
    // offset says 5000 because 100 bytes were put in front.
    const std::int64_t start = end.directoryEnd - static_cast<std::int64_t>(end.centralDirSize);
    if (start < 0)
        return std::nullopt;
    return start;
}

// Serves a request from the buffered block and refills as often as needed, so a request may span
// blocks. The result is short only when readBlock gives nothing more.
std::size_t BlockSource::read(char* buffer, std::size_t size)
{
    constexpr std::size_t BlockSize = 64 << 10;
    std::size_t done = 0;
    while (done < size) {
        // Also true before the first read, when both are 0, so the first call fills the block.
        if (at_ == block_.size()) {
            block_.resize(BlockSize);
            // Shrinks the block to the bytes received; at_ is compared with this size, so stale
            // bytes are never handed out.
            block_.resize(readBlock(block_.data(), block_.size()));
            at_ = 0;
            if (block_.empty())
                break;
        }
        const std::size_t n = std::min(size - done, block_.size() - at_);
        std::copy_n(block_.data() + at_, n, buffer + done);
        at_ += n;
        done += n;
    }
    // Counts bytes delivered, not bytes read ahead, so it stays the caller's position in the
    // directory.
    consumed_ += static_cast<std::int64_t>(done);
    return done;
}

namespace {

// The header's marked fields from the ZIP64 extra field, which holds 8 bytes
// each for the size, the compressed size and the offset, in that order, and
// only for those marked. A size beyond MaxValue stays marked: the entry is
// larger than the program handles, which a reader says of that entry alone.
EntryRead applyZip64Extra(CentralEntry& entry)
{
    CentralHeader& h = entry.header;
    std::uint32_t* marked[3] = {};
    std::size_t count = 0;
    // Collects pointers in the order the extra field stores its values, so the i-th marked field
    // matches the i-th 8 bytes. If only the offset is marked, its value is at byte 0, not 16.
    for (std::uint32_t* field : {&h.size, &h.compressedSize, &h.localHeaderOffset})
        if (*field == Marker32)
            marked[count++] = field;
    if (count == 0)
        return EntryRead::Done;
    const std::optional<std::string_view> zip64 = findExtraField(entry.extra, Zip64ExtraId);
    // A longer block is accepted, as further data may follow the values needed here.
    if (!zip64 || zip64->size() < 8 * count)
        return EntryRead::Damaged;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t value = get64(*zip64, 8 * i);
        if (value <= MaxValue)
            *marked[i] = static_cast<std::uint32_t>(value);
        else if (marked[i] == &h.localHeaderOffset)
            return EntryRead::TooLarge;
    }
    return EntryRead::Done;
}

} // namespace

// On Done the source stands right behind the entry, ready for the next call. On any other result
// the entry may be partly filled and the source somewhere within it.
EntryRead readCentralEntry(RecordSource& source, CentralEntry& entry)
{
    std::string fixed(CentralHeaderSize, '\0');
    if (source.read(fixed.data(), fixed.size()) != fixed.size())
        return EntryRead::HeaderCutShort;
    if (!hasSignature(fixed, 0, CentralHeaderSignature))
        return EntryRead::Damaged;
    entry.header = decodeCentralHeader(fixed);
    // The order is the stored one and must stay, as the source only moves forward. The lengths are
    // 16-bit, so each text takes at most 65535 bytes, and a length of 0 clears what an earlier
    // entry left.
    for (auto [text, length] : {std::pair{&entry.name, entry.header.nameLength},
                                std::pair{&entry.extra, entry.header.extraLength},
                                std::pair{&entry.comment, entry.header.commentLength}}) {
        text->assign(length, '\0');
        if (source.read(text->data(), length) != length)
            return EntryRead::Damaged;
    }
    // Comes last because it needs the extra field read just above.
    return applyZip64Extra(entry);
}

// Blocks are a 2-byte id, a 2-byte size and the data. The result is a view into extra and must not
// outlive its bytes; a block of size 0 gives an empty view, which differs from nullopt.
std::optional<std::string_view> findExtraField(std::string_view extra, std::uint16_t id)
{
    std::size_t at = 0;
    while (at + 4 <= extra.size()) {
        const std::uint16_t blockId = get16(extra, at);
        const std::size_t size = get16(extra, at + 2);
        // A block that claims more bytes than are left ends the search, even if its id matches.
        if (at + 4 + size > extra.size())
            break;
        if (blockId == id)
            return extra.substr(at + 4, size);
        at += 4 + size;
    }
    return std::nullopt;
}

// Copies each block with another id, header included. From 12 bytes of the given id followed by 9
// of another, the 9 remain.
std::string withoutExtraField(std::string_view extra, std::uint16_t id)
{
    std::string kept;
    std::size_t at = 0;
    while (at + 4 <= extra.size()) {
        const std::size_t size = get16(extra, at + 2);
        if (at + 4 + size > extra.size())
            break;
        if (get16(extra, at) != id)
            kept.append(extra.substr(at, 4 + size));
        at += 4 + size;
    }
    // Keeps what could not be parsed as a block, such as one to three stray bytes or a block cut
    // short, even one with the given id. The position never passes the end, so substr cannot
    // throw.
    kept.append(extra.substr(at));
    return kept;
}

} // namespace qvn::zipformat
