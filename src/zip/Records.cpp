#include "zip/Records.h"

#include "zip/ByteOrder.h"

namespace qvn::zip {

void TEOCHInfo::setRecord(const RecordBytes& bytes)
{
    const std::uint8_t* at = bytes.data();
    Signature = readLe32(at);
    ThisDiskNumber = readLe16(at + 4);
    CentralDirDisk = readLe16(at + 6);
    EntriesOnDisk = readLe16(at + 8);
    TotalEntries = readLe16(at + 10);
    CentralDirSize = readLe32(at + 12);
    CentralDirOffset = readLe32(at + 16);
    CommentLength = readLe16(at + 20);
}

TEOCHInfo::RecordBytes TEOCHInfo::record() const
{
    RecordBytes bytes{};
    std::uint8_t* at = bytes.data();
    writeLe32(at, Signature);
    writeLe16(at + 4, ThisDiskNumber);
    writeLe16(at + 6, CentralDirDisk);
    writeLe16(at + 8, EntriesOnDisk);
    writeLe16(at + 10, TotalEntries);
    writeLe32(at + 12, CentralDirSize);
    writeLe32(at + 16, CentralDirOffset);
    writeLe16(at + 20, CommentLength);
    return bytes;
}

void TFileInfo::setHeader(const HeaderBytes& bytes)
{
    const std::uint8_t* at = bytes.data();
    Signature = readLe32(at);
    VersionMadeBy = readLe16(at + 4);
    VersionNeeded = readLe16(at + 6);
    Flags = readLe16(at + 8);
    CompressionMethod = readLe16(at + 10);
    LastModTime = readLe16(at + 12);
    LastModDate = readLe16(at + 14);
    Crc32 = readLe32(at + 16);
    CompressedSize = readLe32(at + 20);
    UncompressedSize = readLe32(at + 24);
    FileNameLength = readLe16(at + 28);
    ExtraFieldLength = readLe16(at + 30);
    FileCommentLength = readLe16(at + 32);
    DiskNumberStart = readLe16(at + 34);
    InternalAttributes = readLe16(at + 36);
    ExternalAttributes = readLe32(at + 38);
    LocalHeaderOffset = readLe32(at + 42);
    Encrypted = (Flags & 1U) != 0;
}

} // namespace qvn::zip
