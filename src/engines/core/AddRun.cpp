#include "AddRun.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <numeric>

#include "AddPipeline.h"
#include "ArchiveWriter.h"
#include "Deflate.h"
#include "EngineError.h"
#include "EntryNames.h"
#include "HostIo.h"
#include "FileGatherer.h"
#include "PkCrypto.h"
#include "ZipDirectory.h"
#include "engines/EngineAbi.h"
#include "zipformat/DosTime.h"

namespace qvn::engines {

namespace {

// The files an add never takes in: the archive and the lock file its caller
// holds beside it.
std::vector<host::Status> filesLeftOut(const std::string& hostArchive, const std::optional<host::Status>& archive)
{
    std::vector<host::Status> files;
    if (archive)
        files.push_back(*archive);
    if (const auto lock = host::statusOf(hostArchive + QVN_ARCHIVE_LOCK_SUFFIX, false))
        files.push_back(*lock);
    return files;
}

// Raises IoError unless the archive is still the file the run read (the same
// file, of the same size), or still absent: another program that replaced or
// changed it meanwhile keeps what it made.
void refuseIfReplaced(const std::string& hostArchive, const std::optional<host::Status>& read)
{
    const std::optional<host::Status> now = host::statusOf(hostArchive, true);
    const bool same = read ? now && now->device == read->device && now->inode == read->inode && now->size == read->size
                           : !now;
    if (!same)
        throw IoError("the archive was replaced or changed by another program while this run added to it; it is "
                      "left as that program made it, and nothing was added");
}

// Why a file could not be read: the system's reason, or that it changed.
std::string readFailureText(int detail)
{
    return detail == QVN_READ_CHANGED ? "it changed while it was read" : systemErrorMessage(detail);
}

// The archive as it is before the run: absent, or its directory.
struct OldArchive {
    Fd fd;
    host::Status status;
    bool exists = false;
    ZipDirectory directory;
};

OldArchive openOldArchive(const AddOptions& options)
{
    OldArchive old;
    old.fd = host::openFile(options.hostArchive, true);
    if (!old.fd.valid()) {
        if (errno != ENOENT)
            throw IoError("cannot open the archive", errno);
        return old;
    }
    const std::optional<host::Status> status = host::statusOf(old.fd);
    if (!status)
        throw IoError("cannot open the archive", errno);
    old.status = *status;
    old.exists = true;
    if (options.grow && old.status.size > 0) {
        old.directory = readZipDirectory(old.fd.get(), old.status.size);
        // Entries the end record does not count would be lost in the copy.
        if (old.directory.disagreement)
            throw FormatError("cannot add to this archive: " + *old.directory.disagreement +
                              "; it is left as it is");
        for (const EntryInfo& entry : old.directory.entries)
            if (entry.size > kMaxSize || entry.compressedSize > kMaxSize)
                throw FormatError("cannot add to this archive: it holds an entry larger than 2 GiB; it is left as it is",
                                  0, entry.name);
    }
    return old;
}

std::string_view withoutClosingSlash(std::string_view name)
{
    if (name.ends_with('/'))
        name.remove_suffix(1);
    return name;
}

bool isNewer(const AddItem& item, const EntryInfo& entry)
{
    if (findExtendedTimestamp(entry.extra))
        return item.modified > entry.modified();
    return zipformat::toDosDateTime(item.modified) > entry.dosTime;
}

// What happens to a gathered item given the old entry of the same name.
enum class Choice { Add, Replace, Skip, SkipSilently };

Choice choose(const AddItem& item, const EntryInfo* old, const AddOptions& options, Notice& notice)
{
    if (item.directory)
        return old || options.freshen ? Choice::SkipSilently : Choice::Add;
    if (!old) {
        notice = {item.name, QVN_SKIP_NOT_PRESENT, 0};
        return options.freshen ? Choice::Skip : Choice::Add;
    }
    notice = {item.name, QVN_SKIP_KEPT, QVN_KEPT_UP_TO_DATE};
    if ((options.update || options.freshen) && !isNewer(item, *old))
        return Choice::Skip;
    return Choice::Replace;
}

// Whether an old entry may hold a file's bytes as this add would write them:
// the same size and time, encrypted exactly when the file is to be and with
// the cipher this add writes, stored or deflated. Its content decides (see
// EntryReuse.h). An encrypted entry whose password check byte comes from its
// DOS time keeps it only under the same DOS time (the same time read in
// another time zone gives another).
bool mayHoldSame(const AddItem& item, const EntryInfo& entry)
{
    const bool sameDosTime = zipformat::toDosDateTime(item.modified) == entry.dosTime;
    const bool sameTime = findExtendedTimestamp(entry.extra) ? item.modified == entry.modified() : sameDosTime;
    const bool checkByTime = entry.encrypted() && (entry.flags & flag::Descriptor) != 0;
    return !item.directory && !entry.isDirectory() && item.size == entry.size && sameTime &&
           (sameDosTime || !checkByTime) &&
           item.spec->password.has_value() == entry.encrypted() && (entry.flags & flag::StrongEncryption) == 0 &&
           (entry.method == method::Stored || entry.method == method::Deflated);
}

EntryInfo newEntry(const AddItem& item)
{
    EntryInfo e;
    e.name = item.directory ? item.name + (item.name.ends_with('/') ? "" : "/") : item.name;
    if (zipformat::takesUtf8Flag(e.name))
        e.flags |= flag::Utf8;
    e.dosTime = zipformat::toDosDateTime(item.modified);
    e.extra = extendedTimestamp(item.modified);
    e.externalAttributes =
        externalAttributesOf(item.mode, item.directory);
    return e;
}

// The entry an add writes for a file whose old entry holds its bytes: the
// header of a new entry, the old one's data as it is. An encrypted entry keeps
// the old one's way of checking the password (CRC, or time with a descriptor),
// which its encryption header was made for.
EntryInfo reusedEntry(const AddItem& item)
{
    const EntryInfo& old = *item.old.entry;
    EntryInfo e = newEntry(item);
    e.method = old.method;
    if (old.encrypted())
        e.flags |= old.flags & (flag::Encrypted | flag::Descriptor);
    e.crc = old.crc;
    e.compressedSize = old.compressedSize;
    e.size = old.size;
    return e;
}

// Whether the old archive holds the entry exactly as this add would write it
// again: central header, local header and descriptor byte for byte.
bool writtenAlready(int fd, const AddItem& item)
{
    const EntryInfo& old = *item.old.entry;
    EntryInfo e = reusedEntry(item);
    e.offset = old.offset;
    if (encodeCentralHeader(e) != encodeCentralHeader(old))
        return false;
    const std::string local = encodeLocalHeader(e, e.extra);
    std::string found(local.size(), '\0');
    if (item.old.dataOffset - old.offset != static_cast<std::int64_t>(local.size()) ||
        preadFull(fd, found.data(), found.size(), old.offset) != found.size() || found != local)
        return false;
    if ((e.flags & flag::Descriptor) == 0)
        return true;
    const std::string descriptor = encodeDescriptor(e);
    found.resize(descriptor.size());
    return preadFull(fd, found.data(), found.size(), item.old.dataOffset + old.compressedSize) == found.size() &&
           found == descriptor;
}

class Adder {
public:
    Adder(const AddOptions& options, Reporter& reporter) : options_(options), reporter_(reporter) {}

    std::int32_t run(const std::vector<AddSpec>& specs)
    {
        OldArchive old = openOldArchive(options_);
        const std::optional<host::Status> read = old.exists ? std::optional(old.status) : std::nullopt;
        Gathered gathered = gatherFiles(specs, options_, filesLeftOut(options_.hostArchive, read));
        std::vector<bool> replaced(old.directory.entries.size(), false);
        select(gathered, old, replaced);
        if (items_.empty()) {
            reportBatch();
            reporter_.endBatch();
            return 0;
        }

        ArchiveWriter writer(options_.hostArchive);
        reportBatch();
        std::int32_t added = writeNew(writer, old, replaced);
        if (!writing_) {
            // Every file was in the archive already, byte for byte as this
            // run would write it: the archive stays as it is, unchanged.
            reporter_.endBatch();
            return 0;
        }
        if (added > 0) {
            std::string_view comment = options_.comment ? *options_.comment : old.directory.comment;
            writer.finish(comment, old.exists ? std::optional<unsigned>(old.status.mode) : std::nullopt);
        }
        // The last chance to stop: the archive is replaced only after it.
        reporter_.endBatch();
        if (added > 0) {
            old.fd = Fd(); // Windows replaces no open file
            refuseIfReplaced(options_.hostArchive, read);
            writer.replaceArchive();
            if (options_.latestTime)
                stampLatest(writer.entries());
        }
        return added;
    }

private:
    void reportBatch()
    {
        reporter_.batch(static_cast<std::int32_t>(items_.size()), static_cast<std::int32_t>(totalBytes_));
        for (const auto& n : notices_)
            reporter_.skipped(n.name, n.code, n.detail);
    }

    void select(Gathered& gathered, const OldArchive& archive, std::vector<bool>& replaced)
    {
        const ZipDirectory& old = archive.directory;
        std::vector<std::int64_t> starts; // of the entries, and of the central directory
        for (const EntryInfo& entry : old.entries)
            starts.push_back(entry.offset);
        starts.push_back(old.directoryOffset);
        std::sort(starts.begin(), starts.end());
        // An item replaces the entry of exactly its name (the entry's name
        // read as text, whatever its encoding); a folder's name is compared
        // without its closing "/".
        std::map<std::string, std::size_t, std::less<>> byName;
        for (std::size_t i = 0; i < old.entries.size(); ++i)
            byName.emplace(withoutClosingSlash(old.entries[i].nameText()), i);
        notices_ = std::move(gathered.notices);
        for (auto& item : gathered.items) {
            auto found = byName.find(withoutClosingSlash(item.name));
            const EntryInfo* entry = found == byName.end() ? nullptr : &old.entries[found->second];
            Notice notice;
            Choice choice = choose(item, entry, options_, notice);
            if (choice == Choice::Skip)
                notices_.push_back(notice);
            if (choice == Choice::Skip || choice == Choice::SkipSilently)
                continue;
            if (totalBytes_ + item.size > kMaxSize) {
                notices_.push_back({item.name, QVN_SKIP_UNSUPPORTED, QVN_UNSUPPORTED_ARCHIVE_LIMIT});
                continue;
            }
            if (choice == Choice::Replace) {
                replaced[found->second] = true;
                if (mayHoldSame(item, *entry))
                    item.old = oldEntry(archive.fd.get(), *entry, starts);
            }
            totalBytes_ += item.size;
            items_.push_back(std::move(item));
        }
    }

    // An entry whose data may be copied: nothing when its local header is not
    // where the directory says or its data runs into what follows it.
    static OldEntry oldEntry(int fd, const EntryInfo& entry, const std::vector<std::int64_t>& starts)
    {
        const auto next = std::upper_bound(starts.begin(), starts.end(), entry.offset);
        try {
            return {&entry, entryDataOffset(fd, entry, next == starts.end() ? starts.back() : *next)};
        } catch (const FormatError&) {
            return {};
        }
    }

    // The old entries that stay, copied as they are: each runs up to the
    // next entry or the central directory, and entries that stay side by
    // side are copied in one piece. They keep their place in the directory.
    // Each one's local header is checked as its bytes pass: it must be where
    // the directory says, its data ending before the next entry begins (no
    // overlap), or the archive is not added to.
    void copyOld(const OldArchive& old, const std::vector<bool>& replaced, ArchiveWriter& writer)
    {
        if (!options_.grow)
            return;
        const auto& entries = old.directory.entries;
        const int fd = old.fd.get();
        // A large old archive takes a while to copy: the window stays live.
        auto tick = [this] { reporter_.tick(); };
        writer.copyRaw(fd, 0, old.directory.prefixSize, tick);
        std::vector<std::size_t> order(entries.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::sort(order.begin(), order.end(),
                  [&entries](std::size_t a, std::size_t b) { return entries[a].offset < entries[b].offset; });
        // Where the k-th entry in file order has to end.
        auto limit = [&](std::size_t k) {
            return k + 1 < order.size() ? entries[order[k + 1]].offset : old.directory.directoryOffset;
        };
        std::vector<std::int64_t> newOffset(entries.size());
        for (std::size_t first = 0; first < order.size();) {
            if (replaced[order[first]]) {
                ++first;
                continue;
            }
            std::size_t end = first;
            while (end < order.size() && !replaced[order[end]])
                ++end;
            std::size_t unchecked = first;
            auto check = [&](std::int64_t at, std::string_view piece) {
                for (; unchecked < end && entries[order[unchecked]].offset < at + static_cast<std::int64_t>(piece.size());
                     ++unchecked) {
                    const EntryInfo& e = entries[order[unchecked]];
                    const auto inPiece = static_cast<std::size_t>(e.offset - at);
                    checkKept(fd, e, piece.substr(inPiece), limit(unchecked));
                }
            };
            const std::int64_t from = entries[order[first]].offset;
            const std::int64_t shift = writer.position() - from;
            writer.copyRaw(fd, from, limit(end - 1) - from, tick, check);
            for (; unchecked < end; ++unchecked) // entries that had no bytes to pass
                checkKept(fd, entries[order[unchecked]], {}, limit(unchecked));
            for (std::size_t k = first; k < end; ++k)
                newOffset[order[k]] = entries[order[k]].offset + shift;
            first = end;
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (replaced[i])
                continue;
            EntryInfo kept = entries[i];
            kept.offset = newOffset[i];
            writer.keepEntry(std::move(kept));
        }
    }

    // An old entry that stays, from the bytes of the archive at its offset
    // (its local header there, unless they end first).
    static void checkKept(int fd, const EntryInfo& entry, std::string_view bytes, std::int64_t limit)
    {
        try {
            if (bytes.size() >= zipformat::LocalHeaderSize)
                entryDataOffset(entry, bytes.substr(0, zipformat::LocalHeaderSize), limit);
            else
                entryDataOffset(fd, entry, limit);
        } catch (const FormatError& e) {
            throw FormatError(std::string("cannot add to this archive: its entries are not where its directory "
                                          "says, or overlap (") +
                                  e.what() + "); it is left as it is",
                              0, entry.name);
        }
    }

    // The entry of an item whose old entry holds its bytes, its data copied.
    void writeReused(ArchiveWriter& writer, int fd, const AddItem& item)
    {
        const EntryInfo e = reusedEntry(item);
        writer.beginEntry(e);
        writer.copyRaw(fd, item.old.dataOffset, e.compressedSize, [this] { reporter_.tick(); });
        writer.finishEntry(e.crc, e.compressedSize, e.size);
    }

    // Writes the items' entries. As long as each item's entry is in the old
    // archive byte for byte as it would be written, nothing is written: the
    // new archive is begun (the old entries that stay, then those items)
    // only when an item or the comment changes something. writing_ tells.
    std::int32_t writeNew(ArchiveWriter& writer, const OldArchive& old, const std::vector<bool>& replaced)
    {
        const int oldFd = old.fd.get();
        writing_ = !old.exists || !options_.grow;
        std::vector<std::size_t> unchanged; // items whose entries are not written yet
        const auto startWriting = [&] {
            if (writing_)
                return;
            writing_ = true;
            copyOld(old, replaced, writer);
            for (std::size_t i : unchanged)
                writeReused(writer, oldFd, items_[i]);
        };
        WorkerPool pool;
        AddPipeline pipeline(items_, options_.level, oldFd, pool);
        std::int32_t added = 0;
        std::optional<PkKeys> keys; // for an entry encrypted as it is written
        std::uint32_t crc = 0;
        std::int64_t compressed = 0;
        bool failed = false;
        auto tick = [this] { reporter_.tick(); };
        while (auto piece = pipeline.next(tick)) {
            const AddItem& item = items_[piece->item];
            if (piece->reused) {
                reporter_.beginFile(item.name, item.size);
                if (!writing_ && writtenAlready(oldFd, item))
                    unchanged.push_back(piece->item);
                else {
                    startWriting();
                    writeReused(writer, oldFd, item);
                }
                reporter_.progress(piece->rawSize);
                reporter_.endFile();
                ++added;
                continue;
            }
            startWriting();
            if (piece->first) {
                failed = false;
                reporter_.beginFile(item.name, item.size);
                EntryInfo e = newEntry(item);
                e.method = piece->method;
                if (item.spec->password && !item.directory) {
                    e.flags |= flag::Encrypted;
                    if (!piece->encrypted) {
                        e.flags |= flag::Descriptor;
                        keys.emplace(*item.spec->password);
                    }
                }
                writer.beginEntry(e);
                crc = 0;
                compressed = 0;
                if (keys) {
                    auto header = makeEncryptionHeader(*keys, static_cast<std::uint8_t>(e.dosTime >> 8));
                    writer.append({reinterpret_cast<const char*>(header.data()), header.size()});
                    compressed += static_cast<std::int64_t>(kEncryptionHeaderSize);
                }
            }
            if (failed)
                continue;
            if (piece->readError != 0) {
                writer.dropEntry();
                keys.reset();
                failed = true;
                reporter_.trace(item.name + ": cannot read (" + readFailureText(piece->readError) + ")");
                reporter_.skipped(item.name, QVN_SKIP_CANNOT_READ, piece->readError);
                continue;
            }
            if (keys)
                keys->encrypt(reinterpret_cast<std::uint8_t*>(piece->data.data()), piece->data.size());
            writer.append(piece->data);
            compressed += static_cast<std::int64_t>(piece->data.size());
            crc = piece->first ? piece->crc : crc32Combine(crc, piece->crc, piece->rawSize);
            reporter_.progress(piece->rawSize);
            if (piece->last) {
                writer.finishEntry(crc, static_cast<std::uint32_t>(compressed), static_cast<std::uint32_t>(item.size));
                keys.reset();
                reporter_.endFile();
                ++added;
            }
        }
        if (options_.comment && *options_.comment != old.directory.comment)
            startWriting();
        return added;
    }

    void stampLatest(const std::vector<EntryInfo>& entries)
    {
        std::time_t latest = 0;
        for (const auto& e : entries)
            latest = std::max(latest, e.modified());
        host::setModified(options_.hostArchive, latest);
    }

    const AddOptions& options_;
    Reporter& reporter_;
    std::vector<AddItem> items_;
    std::vector<Notice> notices_;
    std::int64_t totalBytes_ = 0;
    bool writing_ = false; // the new archive differs from the old one and is written
};

} // namespace

std::int32_t runAdd(const AddOptions& options, const std::vector<AddSpec>& specs, Reporter& reporter)
{
    return Adder(options, reporter).run(specs);
}

} // namespace qvn::engines
