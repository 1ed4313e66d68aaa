/*
 * Translates ZIP records between their stored little-endian bytes and structs, and finds them in a
 * file. The get and put helpers do the byte work, and one pair of functions handles the block of
 * fields that local and central headers share. To read an archive, a caller finds the end record
 * in the file's tail, decodes it, computes where the central directory starts, and then calls
 * readCentralEntry repeatedly on a source placed there. The decoders check neither length nor
 * signature, so that is done before or after them, as readCentralEntry does.
 */
#include "engines/format/ZipFormat.h"

#include <algorithm>

namespace qvn::zipformat {

// The caller makes sure two bytes are there. The casts matter where char is signed: a byte such as
// 0xFF would otherwise be widened to a negative number and spoil the upper bits.
std::uint16_t get16(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

std::uint32_t get32(std::string_view bytes, std::size_t at)
{
    return get16(bytes, at) | (static_cast<std::uint32_t>(get16(bytes, at + 2)) << 16);
}

// Writes the low 16 bits and drops the rest, which put32 relies on only for its halves.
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

// Tests the length before reading, so it may be asked about any position up to the end of the
// bytes.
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

// The shared block is 26 bytes long and begins at versionNeeded: offset 6 in a central header, 4
// in a local one. It therefore ends at 32 and at 30.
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

// Must write the fields in the order and widths that decodeEntryFields reads.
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
    // Fills only the base part; the members of CentralHeader itself follow from the bytes around
    // the shared block.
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

// The pieces add up to CentralHeaderSize: 6 bytes, the shared 26, then 14.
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

std::optional<std::size_t> findEndRecord(std::string_view tail)
{
    if (tail.size() < EndRecordSize)
        return std::nullopt;
    // A longer tail is allowed, but only its last EndRecordWindow bytes are searched.
    const std::size_t first = tail.size() > EndRecordWindow ? tail.size() - EndRecordWindow : 0;
    // Starts one past the last place a record fits, since the test lowers it before use. A tail of
    // exactly 22 bytes is tried at 0 and the loop ends, with no unsigned wrap inside the body.
    for (std::size_t at = tail.size() - EndRecordSize + 1; at-- > first;)
        if (hasSignature(tail, at, EndRecordSignature))
            return at;
    return std::nullopt;
}

// The stored offset is not consulted. With the end record at 1000 and a directory of 200 bytes the
// start is 800, even if 100 bytes ahead of the archive make the stored offset 700.
std::optional<std::int64_t> centralDirectoryStart(std::int64_t endRecordPosition, const EndRecord& record)
{
    const std::int64_t start = endRecordPosition - static_cast<std::int64_t>(record.centralDirSize);
    if (start < 0)
        return std::nullopt;
    return start;
}

std::size_t BlockSource::read(char* buffer, std::size_t size)
{
    constexpr std::size_t BlockSize = 64 << 10;
    std::size_t done = 0;
    while (done < size) {
        // The block is used up, so fetch another. The second resize trims it to what was really
        // read, and an empty block means the end of the file.
        if (at_ == block_.size()) {
            block_.resize(BlockSize);
            block_.resize(readBlock(block_.data(), block_.size()));
            at_ = 0;
            if (block_.empty())
                break;
        }
        // A request may span blocks: with 10 bytes left, a 46-byte header takes those and then 36
        // from the next block.
        const std::size_t n = std::min(size - done, block_.size() - at_);
        std::copy_n(block_.data() + at_, n, buffer + done);
        at_ += n;
        done += n;
    }
    // Counts what was delivered, not what was read ahead into the block.
    consumed_ += static_cast<std::int64_t>(done);
    return done;
}

// On Damaged the entry may be partly filled, so use it only after Done.
EntryRead readCentralEntry(RecordSource& source, CentralEntry& entry)
{
    std::string fixed(CentralHeaderSize, '\0');
    if (source.read(fixed.data(), fixed.size()) != fixed.size())
        return EntryRead::HeaderCutShort;
    if (!hasSignature(fixed, 0, CentralHeaderSignature))
        return EntryRead::Damaged;
    entry.header = decodeCentralHeader(fixed);
    // The order is that of the file, and the source only moves forward, so it must not change. An
    // empty text reads 0 of 0 bytes and passes.
    for (auto [text, length] : {std::pair{&entry.name, entry.header.nameLength},
                                std::pair{&entry.extra, entry.header.extraLength},
                                std::pair{&entry.comment, entry.header.commentLength}}) {
        text->assign(length, '\0');
        if (source.read(text->data(), length) != length)
            return EntryRead::Damaged;
    }
    return EntryRead::Done;
}

// Each block is a 2-byte id, a 2-byte size and the data; a block of 5 data bytes at 0 puts the
// next at 9. The first match wins. The result is a view into extra, which must outlive it.
std::optional<std::string_view> findExtraField(std::string_view extra, std::uint16_t id)
{
    std::size_t at = 0;
    while (at + 4 <= extra.size()) {
        const std::uint16_t blockId = get16(extra, at);
        const std::size_t size = get16(extra, at + 2);
        // A block that claims more than is left ends the walk, since no later block could be
        // located.
        if (at + 4 + size > extra.size())
            break;
        if (blockId == id)
            return extra.substr(at + 4, size);
        at += 4 + size;
    }
    return std::nullopt;
}

} // namespace qvn::zipformat
