#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TempFile.h"
#include "ZipRecords.h"

namespace qvn::engines {

// Writes a new archive into a temporary file beside the archive and renames
// it into the archive's place only when everything is written and flushed:
// the archive is never written in place, so at every moment it is the old
// one or the new one. Until the rename (and when the object goes without
// it) the archive is untouched and the temporary file is removed.
class ArchiveWriter {
public:
    // Raises IoError when the archive's folder takes no new file: nothing
    // has been touched then.
    explicit ArchiveWriter(const std::string& hostArchive);

    std::int64_t position() const { return position_; }
    const std::vector<EntryInfo>& entries() const { return entries_; }

    // Raw bytes of the old archive (data ahead of the entries, old entries
    // with their local headers); tick is called after every MiB, inspect
    // (when set) with each piece and its offset before it is written.
    using Inspect = std::function<void(std::int64_t offset, std::string_view piece)>;
    void copyRaw(int fd, std::int64_t offset, std::int64_t size, const std::function<void()>& tick,
                 const Inspect& inspect = {});
    // An old entry copied with copyRaw, its offset already the new one.
    void keepEntry(EntryInfo entry);

    // A new entry: its local header now, its data appended, its sizes and
    // CRC filled in by finishEntry (in the header, or in a descriptor when
    // the entry has that flag). dropEntry takes a begun entry back out.
    void beginEntry(EntryInfo entry);
    void append(std::string_view data);
    void finishEntry(std::uint32_t crc, std::uint32_t compressedSize, std::uint32_t size);
    void dropEntry();

    // Central directory, end record and flush; then the rename into place.
    void finish(std::string_view comment, std::optional<unsigned> mode);
    void replaceArchive();

private:
    // Output goes through a buffer; patch rewrites bytes already written.
    void write(std::string_view data);
    void flush();
    void patch(std::int64_t offset, std::string_view data);

    std::shared_ptr<const Fd> archiveFolder_;
    std::string archiveName_;
    std::optional<TempFile> temp_;
    std::int64_t position_ = 0;
    std::string buffer_;          // bytes from bufferStart_ up to position_
    std::int64_t bufferStart_ = 0;
    std::vector<EntryInfo> entries_;
    std::optional<EntryInfo> open_; // the entry begun and not finished
};

} // namespace qvn::engines
