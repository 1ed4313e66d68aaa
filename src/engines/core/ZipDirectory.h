#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZipRecords.h"

namespace qvn::engines {

// The directory of an existing archive. Entry offsets are positions in the
// file: data ahead of the archive (a self-extractor stub, say) is allowed and
// accounted for.
struct ZipDirectory {
    std::vector<EntryInfo> entries;
    std::string comment;
    std::int64_t prefixSize = 0;      // bytes ahead of the first entry
    std::int64_t directoryOffset = 0; // where the central directory starts
};

// Reads the end record and central directory of an archive of fileSize
// bytes. Raises FormatError for anything that does not hold together, for
// split and ZIP64 archives, and for archives beyond 2 GiB - 1.
ZipDirectory readZipDirectory(int fd, std::int64_t fileSize);

// Where an entry's data starts, from its local header; FormatError when the
// header is not there or the data would run past the limit.
std::int64_t entryDataOffset(int fd, const EntryInfo& entry, std::int64_t limit);

} // namespace qvn::engines
