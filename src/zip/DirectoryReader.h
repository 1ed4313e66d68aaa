#pragma once

#include <cstdint>

#include "platform/File.h"

namespace qvn::zip {

class TZip;

// The position of the end-of-central-directory record, or -1 when the last
// 65535 bytes of the file hold none; on success the file is positioned at it.
// The last 22 bytes are tried first; then a window is scanned backwards, and
// the occurrence nearest the end of the file wins.
std::int32_t FindCentralDirEnd(platform::File& file);

// Walks the central directory of the archive whose end record is in zip.EOCH,
// appending one TFileInfo per entry; false on a short read, a wrong signature
// or a cancelled disk prompt. On a multi-disk archive it may close the file
// and open it anew on the next disk; the caller closes what it leaves open.
bool ReadCentralDirectory(TZip& zip, platform::File& file);

// The archive file opened for reading, others denied writing.
platform::File openArchiveForReading(const std::string& fileName);

} // namespace qvn::zip
