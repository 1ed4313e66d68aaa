#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The records of a ZIP archive (PKWARE's application note) as they are
// stored, and the rules for finding them: the one codec that the archive
// component and the engine libraries both read archives with, so that both
// see the same entries in the same file. Later record kinds (the ZIP64 end
// record and locator, their extra field) belong here too.
namespace qvn::zipformat {

inline constexpr std::uint32_t LocalHeaderSignature = 0x04034B50;   // "PK\3\4"
inline constexpr std::uint32_t CentralHeaderSignature = 0x02014B50; // "PK\1\2"
inline constexpr std::uint32_t EndRecordSignature = 0x06054B50;     // "PK\5\6"
inline constexpr std::uint32_t DescriptorSignature = 0x08074B50;    // "PK\7\8"
inline constexpr std::uint32_t Zip64LocatorSignature = 0x07064B50;  // "PK\6\7"

inline constexpr std::size_t LocalHeaderSize = 30;
inline constexpr std::size_t CentralHeaderSize = 46;
inline constexpr std::size_t EndRecordSize = 22;
inline constexpr std::size_t Zip64LocatorSize = 20;
// The end record is looked for in this many bytes at the end of a file, so a
// record followed by more than 65513 bytes is not found.
inline constexpr std::size_t EndRecordWindow = 65535;

// Little-endian fields in byte strings.
std::uint16_t get16(std::string_view bytes, std::size_t at);
std::uint32_t get32(std::string_view bytes, std::size_t at);
void put16(std::string& out, std::uint32_t value);
void put32(std::string& out, std::uint32_t value);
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

// The end record within the last bytes of a file (at most EndRecordWindow of
// them): the offset in `tail` of the signature nearest its end that leaves
// room for the 22 bytes; nullopt when there is none. Only the signature
// counts: the comment length is not compared with what follows.
std::optional<std::size_t> findEndRecord(std::string_view tail);

// Where the central directory of an archive on one disk starts: counted back
// from the end record by the directory's size, so that data ahead of the
// archive does not matter. nullopt when that lies before the file's start.
std::optional<std::int64_t> centralDirectoryStart(std::int64_t endRecordPosition, const EndRecord& record);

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
};

// Reads the next central-directory entry: header, name, extra field and
// comment, one read each.
EntryRead readCentralEntry(RecordSource& source, CentralEntry& entry);

// The data of the first extra-field block with an id; nullopt when there is
// none or the blocks run past the end before it.
std::optional<std::string_view> findExtraField(std::string_view extra, std::uint16_t id);

} // namespace qvn::zipformat
