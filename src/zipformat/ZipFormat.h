#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The records of a ZIP archive (PKWARE's application note) as they are
// stored, and the rules for finding them: the one codec that the archive
// component and the engine libraries both read archives with, so that both
// see the same entries in the same file. ZIP64 records (the ZIP64 end record,
// its locator and the ZIP64 extra field) are read wherever their values fit
// 2 GiB - 1, the largest size, offset and count the program handles.
namespace qvn::zipformat {

inline constexpr std::uint32_t LocalHeaderSignature = 0x04034B50;   // "PK\3\4"
inline constexpr std::uint32_t CentralHeaderSignature = 0x02014B50; // "PK\1\2"
inline constexpr std::uint32_t EndRecordSignature = 0x06054B50;     // "PK\5\6"
inline constexpr std::uint32_t DescriptorSignature = 0x08074B50;    // "PK\7\8"
inline constexpr std::uint32_t Zip64LocatorSignature = 0x07064B50;  // "PK\6\7"
inline constexpr std::uint32_t Zip64EndRecordSignature = 0x06064B50; // "PK\6\6"
inline constexpr std::uint16_t Zip64ExtraId = 0x0001;

inline constexpr std::size_t LocalHeaderSize = 30;
inline constexpr std::size_t CentralHeaderSize = 46;
inline constexpr std::size_t EndRecordSize = 22;
inline constexpr std::size_t Zip64LocatorSize = 20;
inline constexpr std::size_t Zip64EndRecordSize = 56;
// The end record is looked for in this many bytes at the end of a file: its
// own 22 and the longest comment, 65535.
inline constexpr std::size_t EndRecordWindow = EndRecordSize + 0xFFFF;
// The largest size, offset or entry count the program handles: 2 GiB - 1.
inline constexpr std::uint64_t MaxValue = 0x7FFFFFFF;
// Disk numbers above this mark a file that is no archive.
inline constexpr std::uint32_t MaxDiskNumber = 1000;

// Little-endian fields in byte strings.
std::uint16_t get16(std::string_view bytes, std::size_t at);
std::uint32_t get32(std::string_view bytes, std::size_t at);
void put16(std::string& out, std::uint32_t value);
void put32(std::string& out, std::uint32_t value);
std::uint64_t get64(std::string_view bytes, std::size_t at);
void put64(std::string& out, std::uint64_t value);
bool hasSignature(std::string_view bytes, std::size_t at, std::uint32_t signature);

// The end-of-central-directory record: 22 bytes, then the archive comment.
struct EndRecord {
    std::uint32_t signature = EndRecordSignature;
    std::uint16_t thisDisk = 0;
    std::uint16_t centralDirDisk = 0;
    std::uint16_t entriesOnDisk = 0;
    std::uint16_t totalEntries = 0;
    std::uint32_t centralDirSize = 0;
    std::uint32_t centralDirOffset = 0;
    std::uint16_t commentLength = 0;
};

// The ZIP64 end-of-central-directory locator: 20 bytes right before the end
// record.
struct Zip64Locator {
    std::uint32_t signature = Zip64LocatorSignature;
    std::uint32_t endRecordDisk = 0;
    std::uint64_t endRecordOffset = 0;
    std::uint32_t totalDisks = 1;
};

// The ZIP64 end-of-central-directory record: 56 bytes (recordSize counts the
// 44 after its first 12), then data of no concern here.
struct Zip64EndRecord {
    std::uint32_t signature = Zip64EndRecordSignature;
    std::uint64_t recordSize = Zip64EndRecordSize - 12;
    std::uint16_t versionMadeBy = 45;
    std::uint16_t versionNeeded = 45;
    std::uint32_t thisDisk = 0;
    std::uint32_t centralDirDisk = 0;
    std::uint64_t entriesOnDisk = 0;
    std::uint64_t totalEntries = 0;
    std::uint64_t centralDirSize = 0;
    std::uint64_t centralDirOffset = 0;
};

// The fields that the central and the local header of an entry share, in
// the same order in both.
struct EntryFields {
    std::uint16_t versionNeeded = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t modTime = 0;
    std::uint16_t modDate = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t size = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;
};

// A central file header: 46 bytes, then the name, the extra field and the
// comment.
struct CentralHeader : EntryFields {
    std::uint32_t signature = CentralHeaderSignature;
    std::uint16_t versionMadeBy = 0;
    std::uint16_t commentLength = 0;
    std::uint16_t diskNumberStart = 0;
    std::uint16_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t localHeaderOffset = 0;
};

// A local file header: 30 bytes, then the name and the extra field.
struct LocalHeader : EntryFields {
    std::uint32_t signature = LocalHeaderSignature;
};

// Decoding takes the record's fixed bytes at the start of `bytes` (which must
// hold them) as they are, the signature included; encoding gives those bytes.
EndRecord decodeEndRecord(std::string_view bytes);
std::string encodeEndRecord(const EndRecord& record);
CentralHeader decodeCentralHeader(std::string_view bytes);
std::string encodeCentralHeader(const CentralHeader& header);
LocalHeader decodeLocalHeader(std::string_view bytes);
std::string encodeLocalHeader(const LocalHeader& header);
Zip64Locator decodeZip64Locator(std::string_view bytes);
std::string encodeZip64Locator(const Zip64Locator& locator);
Zip64EndRecord decodeZip64EndRecord(std::string_view bytes);
std::string encodeZip64EndRecord(const Zip64EndRecord& record);

// How far a reader got with ZIP64 values: every value fits 2 GiB - 1, one
// does not, or the record that should hold them is missing or cut short.
enum class Zip64Read { Fits, TooLarge, Damaged };

// The values of the end record, those it marks as held by the ZIP64 end
// record (all ones) taken from there.
struct ArchiveEnd {
    std::uint32_t thisDisk = 0;
    std::uint32_t centralDirDisk = 0;
    std::uint64_t entriesOnDisk = 0;
    std::uint64_t totalEntries = 0;
    std::uint64_t centralDirSize = 0;
    std::uint64_t centralDirOffset = 0;
    // Where the central directory ends: the ZIP64 end record when there is
    // one, else the end record.
    std::int64_t directoryEnd = 0;
};

// Reads `size` bytes at a position of the archive's file; fewer at its end.
using ReadAt = std::function<std::string(std::int64_t position, std::size_t size)>;

// The end of an archive whose end record lies at endPosition: with a ZIP64
// locator right before it, the ZIP64 end record is looked for where the
// locator says, then right before the locator (data ahead of the archive
// moves it), and its values replace the marked ones.
Zip64Read readArchiveEnd(const EndRecord& end, std::int64_t endPosition, const ReadAt& readAt, ArchiveEnd& out);

// The bytes of a ZIP64 end record and locator for a central directory of
// `entries` at directoryOffset, to be written right before the end record.
std::string encodeZip64End(std::uint64_t entries, std::uint64_t directorySize, std::uint64_t directoryOffset);

// Where the end record of a file of fileSize bytes lies. A candidate is an
// end-record signature in the last EndRecordWindow bytes with room for the
// record's 22 bytes after it (an archive comment may hold such bytes too). A
// candidate holds when its disk numbers are possible and its central
// directory lies where it says: on one disk counted back from the record
// (or its ZIP64 end record) and starting with a central header signature,
// or, for no entries, empty and at the record's own offset; on a disk of
// several, at the stored offset when it is this disk's. The candidate that
// wins is the one nearest the end that holds and whose comment reaches
// exactly the end of the file; else the one nearest the end that holds
// (bytes after its comment, or a comment cut short); else, so that the
// reader can say what is wrong, the signature nearest the end. The last 22
// bytes are tried first: an archive without a comment costs two small
// reads. nullopt when there is no signature.
std::optional<std::int64_t> locateEndRecord(std::int64_t fileSize, const ReadAt& readAt);

// Where the central directory of an archive on one disk starts: counted back
// from its end by the directory's size, so that data ahead of the archive
// does not matter. nullopt when that lies before the file's start.
std::optional<std::int64_t> centralDirectoryStart(const ArchiveEnd& end);

// Where the bytes of a central directory come from: each read goes on where
// the last one ended and comes back short only at the end of the file.
class RecordSource {
public:
    virtual std::size_t read(char* buffer, std::size_t size) = 0;

protected:
    ~RecordSource() = default;
};

// A record source that reads its file ahead in blocks, so that a directory
// of thousands of entries costs a few reads, not thousands.
class BlockSource : public RecordSource {
public:
    std::size_t read(char* buffer, std::size_t size) override;
    // The bytes handed out so far.
    std::int64_t consumed() const { return consumed_; }

protected:
    ~BlockSource() = default;
    // The next bytes of the file, up to size; short only at its end.
    virtual std::size_t readBlock(char* buffer, std::size_t size) = 0;

private:
    std::string block_;
    std::size_t at_ = 0;
    std::int64_t consumed_ = 0;
};

// One central-directory entry with its texts, as stored.
struct CentralEntry {
    CentralHeader header;
    std::string name;
    std::string extra;
    std::string comment;
};

enum class EntryRead {
    Done,
    HeaderCutShort, // fewer than 46 bytes: the file ends (or the disk does)
    Damaged,        // a wrong signature, or the name, extra field or comment cut short
    TooLarge,       // a ZIP64 offset beyond 2 GiB - 1: the archive is larger than handled
};

// Reads the next central-directory entry: header, name, extra field and
// comment, one read each. Sizes and the offset that the header marks as held
// by the ZIP64 extra field (all ones) are taken from there; a missing or
// short ZIP64 field is damage. A size beyond 2 GiB - 1 stays all ones: an
// entry larger than the program handles, left out by name.
EntryRead readCentralEntry(RecordSource& source, CentralEntry& entry);

// The data of the first extra-field block with an id; nullopt when there is
// none or the blocks run past the end before it.
std::optional<std::string_view> findExtraField(std::string_view extra, std::uint16_t id);
// The extra field without its blocks of an id (the rest as it is).
std::string withoutExtraField(std::string_view extra, std::uint16_t id);

} // namespace qvn::zipformat
