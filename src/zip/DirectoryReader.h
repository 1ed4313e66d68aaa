#pragma once

#include <cstdint>

#include "zipformat/ZipFormat.h"
#include "platform/File.h"

namespace qvn::zip {

class TZip;

// The position of the end-of-central-directory record, or -1 when the last
// 65557 bytes of the file (the record and the longest comment) hold none; on
// success the file is positioned at it. The last 22 bytes are tried first;
// then a window is scanned backwards, and a record counts only where its
// central directory is (zipformat::locateEndRecord): a comment that holds the
// signature is no record.
std::int32_t FindCentralDirEnd(platform::File& file);

// The end of the archive whose end record is in zip.EOCH, ZIP64 values
// included; raises ZipException for a ZIP64 end record that is missing or
// holds values beyond 2 GiB - 1.
zipformat::ArchiveEnd ReadArchiveEnd(const TZip& zip, platform::File& file);

// Walks the central directory of the archive with that end, appending one
// TFileInfo per entry; false on a short read, a wrong signature or a
// cancelled disk prompt, ZipException for values beyond 2 GiB - 1. On a
// multi-disk archive it may close the file and open it anew on the next
// disk; the caller closes what it leaves open.
bool ReadCentralDirectory(TZip& zip, platform::File& file, const zipformat::ArchiveEnd& end);

// The archive file opened for reading, others denied writing.
platform::File openArchiveForReading(const std::string& fileName);

} // namespace qvn::zip
