/*
 * Builds the new archive as one growing stream that is buffered in memory and written to a
 * temporary file in pieces of about 1 MiB. Old entries come in through copyRaw and are then
 * recorded with keepEntry; new ones go through beginEntry, append and finishEntry, one at a time.
 * Both paths end in entries_, from which finish writes the central directory, so an entry not
 * recorded there is not listed. replaceArchive comes last, after finish has synced the file.
 */
#include "ArchiveWriter.h"

#include <cerrno>

#include "EngineError.h"
#include "HostIo.h"

namespace qvn::engines {

namespace {

constexpr std::size_t kCopyBuffer = 1 << 20;
constexpr char kTempPrefix[] = "zzz";

} // namespace

ArchiveWriter::ArchiveWriter(const std::string& hostArchive)
{
    auto [folder, name] = host::splitPath(hostArchive);
    archiveName_ = name;
    archiveFolder_ = std::make_shared<const Fd>(host::openFolder(folder));
    if (!archiveFolder_->valid())
        throw IoError("cannot add: the archive's folder cannot be opened", errno);
    try {
        temp_.emplace(archiveFolder_, kTempPrefix);
    } catch (const IoError& e) {
        throw IoError("cannot add: the archive's folder does not take a new file", e.systemCode());
    }
}

void ArchiveWriter::write(std::string_view data)
{
    // Tested before anything changes, so a refused write leaves buffer and position as they were.
    // The limit also keeps offsets within the 32-bit fields of the records.
    if (position_ + static_cast<std::int64_t>(data.size()) > kMaxSize)
        throw FormatError("the archive would pass 2 GiB, the most qvnlink handles", 0, open_ ? open_->name : "");
    buffer_ += data;
    position_ += static_cast<std::int64_t>(data.size());
    // The buffer is flushed only after the whole of data is in it, so bytes from one write call
    // are never split between file and buffer; patch relies on this.
    if (buffer_.size() >= kCopyBuffer)
        flush();
}

void ArchiveWriter::flush()
{
    try {
        pwriteAll(temp_->fd(), buffer_.data(), buffer_.size(), bufferStart_);
    } catch (const IoError& e) {
        throw IoError("cannot write the new archive", e.systemCode());
    }
    // Moved on only after the write succeeded, which keeps buffer_ holding exactly the bytes from
    // bufferStart_ to position_.
    bufferStart_ = position_;
    buffer_.clear();
}

void ArchiveWriter::patch(std::int64_t offset, std::string_view data)
{
    // With bufferStart_ at 1048576, a header at 1048700 is still in memory at index 124; one at
    // 1048000 is already in the file and is overwritten there.
    if (offset >= bufferStart_)
        buffer_.replace(static_cast<std::size_t>(offset - bufferStart_), data.size(), data);
    else
        pwriteAll(temp_->fd(), data.data(), data.size(), offset);
}

void ArchiveWriter::copyRaw(int fd, std::int64_t offset, std::int64_t size, const std::function<void()>& tick,
                            const Inspect& inspect)
{
    std::string buffer(static_cast<std::size_t>(std::min<std::int64_t>(size, kCopyBuffer)), '\0');
    while (size > 0) {
        std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(size, kCopyBuffer));
        if (preadFull(fd, buffer.data(), n, offset) != n)
            throw FormatError("the archive is truncated");
        if (inspect)
            inspect(offset, std::string_view(buffer.data(), n));
        write(std::string_view(buffer.data(), n));
        offset += static_cast<std::int64_t>(n);
        size -= static_cast<std::int64_t>(n);
        tick();
    }
}

void ArchiveWriter::keepEntry(EntryInfo entry)
{
    entries_.push_back(std::move(entry));
}

void ArchiveWriter::beginEntry(EntryInfo entry)
{
    // The offset must be taken before the header is written, as write moves position_.
    entry.offset = position_;
    write(encodeLocalHeader(entry, entry.extra));
    open_ = std::move(entry);
}

void ArchiveWriter::append(std::string_view data)
{
    write(data);
}

void ArchiveWriter::finishEntry(std::uint32_t crc, std::uint32_t compressedSize, std::uint32_t size)
{
    EntryInfo& e = *open_;
    e.crc = crc;
    e.compressedSize = compressedSize;
    e.size = size;
    if (e.flags & flag::Descriptor) {
        write(encodeDescriptor(e));
    } else {
        // The extra field is the same as in beginEntry, so the header keeps its length and does
        // not run into the data behind it.
        patch(e.offset, encodeLocalHeader(e, e.extra));
    }
    entries_.push_back(std::move(e));
    open_.reset();
}

void ArchiveWriter::dropEntry()
{
    if (!open_)
        return;
    std::int64_t offset = open_->offset;
    open_.reset();
    // Part of the entry is already in the file: flush empties the buffer, then the file is cut
    // back to where the entry began.
    if (offset < bufferStart_) {
        flush();
        if (int rc = host::truncate(temp_->file(), offset); rc != 0)
            throw IoError("cannot truncate the new archive", rc);
        bufferStart_ = offset;
    } else {
        buffer_.resize(static_cast<std::size_t>(offset - bufferStart_));
    }
    position_ = offset;
}

void ArchiveWriter::finish(std::string_view comment, std::optional<unsigned> mode)
{
    if (comment.size() > 0xFFFF)
        throw FormatError("an archive comment holds at most 65535 bytes");
    std::int64_t directoryOffset = position_;
    std::string directory;
    for (const auto& e : entries_)
        directory += encodeCentralHeader(e);
    write(directory);
    // More entries than the end record counts: the ZIP64 end record counts
    // them, and the end record says so.
    if (entries_.size() > kMaxEntries)
        write(zipformat::encodeZip64End(entries_.size(), directory.size(),
                                        static_cast<std::uint64_t>(directoryOffset)));
    write(encodeEndRecord(static_cast<std::uint32_t>(entries_.size()), static_cast<std::uint32_t>(directory.size()),
                          static_cast<std::uint32_t>(directoryOffset), comment));
    flush();
    if (int rc = mode ? host::setMode(temp_->file(), *mode) : 0; rc != 0)
        throw IoError("cannot set the new archive's permissions", rc);
    // Synced before the rename, so that the archive's name never points to data not yet on disk.
    if (int rc = host::sync(temp_->file()); rc != 0)
        throw IoError("cannot flush the new archive", rc);
}

void ArchiveWriter::replaceArchive()
{
    if (int rc = temp_->commitAs(*archiveFolder_, archiveName_); rc != 0)
        throw IoError("cannot put the new archive in place", rc);
    host::sync(*archiveFolder_); // the rename itself reaches the disk
}

} // namespace qvn::engines
