#pragma once

#include <cstdint>
#include <string>

#include "zipformat/NameEncoding.h"
#include "zipformat/ZipFormat.h"

// The two records of the archive component: the end-of-central-directory
// information of the open archive and one central-directory entry.
namespace qvn::zip {

inline constexpr std::uint32_t EndOfCentralDirSignature = zipformat::EndRecordSignature;
inline constexpr std::uint32_t CentralFileHeaderSignature = zipformat::CentralHeaderSignature;

// The 22-byte end record as stored, its comment, and where it was found.
struct TEOCHInfo {
    static constexpr std::size_t RecordSize = zipformat::EndRecordSize;

    std::uint32_t Signature = 0;
    std::uint16_t ThisDiskNumber = 0;
    std::uint16_t CentralDirDisk = 0;
    std::uint16_t EntriesOnDisk = 0;
    std::uint16_t TotalEntries = 0;
    std::uint32_t CentralDirSize = 0;
    std::uint32_t CentralDirOffset = 0;
    std::uint16_t CommentLength = 0;
    std::string Comment;
    std::int32_t Position = 0; // file position of the record; -1 = none read

    // The eight record fields from / to the stored record (Comment and
    // Position are not part of it).
    void setRecord(const zipformat::EndRecord& record);
    zipformat::EndRecord record() const;
};

// One central-directory entry: its 46 header bytes as fields, and its texts.
struct TFileInfo {
    std::uint32_t Signature = 0;
    std::uint16_t VersionMadeBy = 0;
    std::uint16_t VersionNeeded = 0;
    std::uint16_t Flags = 0;
    std::uint16_t CompressionMethod = 0;
    std::uint16_t LastModTime = 0;
    std::uint16_t LastModDate = 0;
    std::uint32_t Crc32 = 0;
    std::uint32_t CompressedSize = 0;
    std::uint32_t UncompressedSize = 0;
    std::uint16_t FileNameLength = 0;
    std::uint16_t ExtraFieldLength = 0;
    std::uint16_t FileCommentLength = 0;
    std::uint16_t DiskNumberStart = 0;
    std::uint16_t InternalAttributes = 0;
    std::uint32_t ExternalAttributes = 0;
    std::uint32_t LocalHeaderOffset = 0;
    bool Encrypted = false;
    std::string FileName;    // as stored, "/" turned into "\"
    std::string ExtraField;  // raw bytes
    std::string FileComment; // as stored

    // Copies the header fields and derives Encrypted (bit 0 of Flags).
    void setHeader(const zipformat::CentralHeader& header);
    // FileName as text, the way readers that follow the format take it (and
    // the extract engine names the file): UTF-8 when the entry says so, code
    // page 437 when it was made on MS-DOS or Windows, else as stored.
    std::string nameText() const;
};

} // namespace qvn::zip
