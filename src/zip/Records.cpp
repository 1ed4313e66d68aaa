/*
 * Copies ZIP records field by field between the format layer's structs and the component's own,
 * without checking any value, so an unexpected signature or count passes through as it is.
 */
#include "zip/Records.h"

namespace qvn::zip {

void TEOCHInfo::setRecord(const zipformat::EndRecord& r)
{
    Signature = r.signature;
    ThisDiskNumber = r.thisDisk;
    CentralDirDisk = r.centralDirDisk;
    EntriesOnDisk = r.entriesOnDisk;
    TotalEntries = r.totalEntries;
    CentralDirSize = r.centralDirSize;
    CentralDirOffset = r.centralDirOffset;
    CommentLength = r.commentLength;
}

zipformat::EndRecord TEOCHInfo::record() const
{
    zipformat::EndRecord r;
    r.signature = Signature;
    r.thisDisk = ThisDiskNumber;
    r.centralDirDisk = CentralDirDisk;
    r.entriesOnDisk = EntriesOnDisk;
    r.totalEntries = TotalEntries;
    r.centralDirSize = CentralDirSize;
    r.centralDirOffset = CentralDirOffset;
    r.commentLength = CommentLength;
    return r;
}

// The choice of encoding rests on Flags and VersionMadeBy, so setHeader has to run before this.
std::string TFileInfo::nameText() const
{
    return zipformat::entryNameText(FileName, Flags, VersionMadeBy);
}

void TFileInfo::setHeader(const zipformat::CentralHeader& h)
{
    Signature = h.signature;
    VersionMadeBy = h.versionMadeBy;
    VersionNeeded = h.versionNeeded;
    Flags = h.flags;
    CompressionMethod = h.method;
    LastModTime = h.modTime;
    LastModDate = h.modDate;
    Crc32 = h.crc;
    CompressedSize = h.compressedSize;
    UncompressedSize = h.size;
    // These three are lengths only; the texts they measure are not filled or resized here.
    FileNameLength = h.nameLength;
    ExtraFieldLength = h.extraLength;
    FileCommentLength = h.commentLength;
    DiskNumberStart = h.diskNumberStart;
    InternalAttributes = h.internalAttributes;
    ExternalAttributes = h.externalAttributes;
    LocalHeaderOffset = h.localHeaderOffset;
    // Reads the Flags just assigned, so it must come after them: 0x0009 gives true, 0x0008 false.
    // A later change to Flags alone does not update it.
    Encrypted = (Flags & 1U) != 0;
}

} // namespace qvn::zip
