#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZipRecords.h"

namespace qvn::engines {

// The directory of an existing archive, read by the rules the archive
// component reads it with. Entry offsets are positions in the file: data
// ahead of the archive (a self-extractor stub, say) is allowed and accounted
// for.
struct ZipDirectory {
    std::vector<EntryInfo> entries;
    std::string comment;
    std::int64_t prefixSize = 0;      // bytes ahead of the first entry
    std::int64_t directoryOffset = 0; // where the central directory starts
    // Why the end record does not describe the central directory it leads
    // to (its count, size or offset); such an archive is read as the
    // component reads it, but never added to.
    std::optional<std::string> disagreement;
};

// Reads the end record and central directory of an archive of fileSize
// bytes. Raises FormatError for a file that is no archive, for split and
// ZIP64 archives, for archives beyond 2 GiB - 1 and for a central directory
// that cannot be walked.
ZipDirectory readZipDirectory(int fd, std::int64_t fileSize);

// Where each entry's data starts, from its local header: nullopt for an
// entry whose local header is not where the directory says, or whose data
// would run into the central directory.
std::vector<std::optional<std::int64_t>> entryDataOffsets(int fd, const ZipDirectory& directory);

// Raises FormatError when entries share bytes of the file: a local header
// inside another entry's data, or two entries on one header (the way
// overlapping "zip bombs" multiply their data). Entries without a data
// offset are left to fail on their own.
void refuseOverlaps(const ZipDirectory& directory, const std::vector<std::optional<std::int64_t>>& dataOffsets);

// Where an entry's data starts, from its local header (read from the file,
// or given: its 30 fixed bytes); FormatError when the header is not there or
// the data would run past the limit.
std::int64_t entryDataOffset(int fd, const EntryInfo& entry, std::int64_t limit);
std::int64_t entryDataOffset(const EntryInfo& entry, std::string_view localHeader, std::int64_t limit);

} // namespace qvn::engines
