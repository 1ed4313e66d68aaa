#include "AddPipeline.h"

#include <cerrno>

#include "Deflate.h"
#include "EngineError.h"
#include "HostIo.h"
#include "PkCrypto.h"
#include "ZipRecords.h"
#include "engines/EngineAbi.h"

namespace qvn::engines {

namespace {

constexpr std::int64_t kWindowBytes = 48 << 20;

Fd openForReading(const std::string& hostPath)
{
    Fd fd = host::openFile(hostPath, false);
    if (!fd.valid())
        throw IoError("cannot open", errno);
    return fd;
}

// Reads exactly size bytes at offset; a short read means the file shrank
// since it was gathered.
std::string readRange(int fd, std::int64_t offset, std::int64_t size)
{
    std::string data(static_cast<std::size_t>(size), '\0');
    if (preadFull(fd, data.data(), data.size(), offset) != data.size())
        throw IoError("the file changed while it was read", QVN_READ_CHANGED);
    return data;
}

Piece reusedPiece(std::size_t index, const AddItem& item, std::uint32_t crc)
{
    Piece piece;
    piece.item = index;
    piece.reused = true;
    piece.method = item.old.entry->method;
    piece.rawSize = item.size;
    piece.crc = crc;
    return piece;
}

// An item's old entry is reused only when it holds the file's bytes and is
// deflated or stored as this add would make it: a deflated entry at any
// level but 0, a stored one only where this add would store the file too.
Piece wholeFile(const AddItem& item, std::size_t index, int level, int archiveFd)
{
    Piece piece;
    piece.item = index;
    const OldEntry& old = item.old;
    if (item.directory || (item.size == 0 && !item.spec->password && !old.entry))
        return piece;
    try {
        Fd fd = openForReading(item.hostPath);
        std::string raw = readRange(fd.get(), 0, item.size);
        piece.rawSize = item.size;
        piece.crc = crc32Of(0, raw.data(), raw.size());
        const auto holds = [&] { return entryHolds(archiveFd, old, item.spec->password, raw, piece.crc); };
        if (old.entry && old.entry->method == method::Deflated && level > 0 && holds())
            return reusedPiece(index, item, piece.crc);
        if (level > 0 && worthDeflating(raw) && borrowCompressor(level)->compress(raw, piece.data)) {
            piece.method = method::Deflated;
        } else if (old.entry && old.entry->method == method::Stored && holds()) {
            return reusedPiece(index, item, piece.crc);
        } else {
            piece.method = method::Stored;
            piece.data = std::move(raw);
        }
        if (item.spec->password) {
            PkKeys keys(*item.spec->password);
            auto header = makeEncryptionHeader(keys, static_cast<std::uint8_t>(piece.crc >> 24));
            keys.encrypt(reinterpret_cast<std::uint8_t*>(piece.data.data()), piece.data.size());
            piece.data.insert(0, reinterpret_cast<const char*>(header.data()), header.size());
            piece.encrypted = true;
        }
    } catch (const IoError& e) {
        piece.readError = e.systemCode();
    }
    return piece;
}

// The level for a file split into chunks, chosen before its first chunk is
// read: 0 (stored) when samples of the file show that it does not shrink.
// A file that cannot be read keeps the level; its chunks report the error.
int levelForChunks(const AddItem& item, int level)
{
    if (level == 0)
        return 0;
    try {
        Fd fd = openForReading(item.hostPath);
        return worthDeflating(item.size, [&fd](std::int64_t offset, std::int64_t size) {
                   return readRange(fd.get(), offset, size);
               })
                   ? level
                   : 0;
    } catch (const IoError&) {
        return level;
    }
}

Piece chunkOf(const AddItem& item, std::size_t index, std::int64_t offset, int level)
{
    Piece piece;
    piece.item = index;
    piece.first = offset == 0;
    piece.last = offset + AddPipeline::kChunkSize >= item.size;
    piece.method = level > 0 ? method::Deflated : method::Stored;
    try {
        Fd fd = openForReading(item.hostPath);
        std::int64_t size = std::min(AddPipeline::kChunkSize, item.size - offset);
        std::string raw = readRange(fd.get(), offset, size);
        piece.rawSize = size;
        piece.crc = crc32Of(0, raw.data(), raw.size());
        piece.data = level > 0 ? deflateChunk(*borrowCompressor(level), raw, piece.last) : std::move(raw);
    } catch (const IoError& e) {
        piece.readError = e.systemCode();
    }
    return piece;
}

} // namespace

AddPipeline::AddPipeline(const std::vector<AddItem>& items, int level, int archiveFd, WorkerPool& pool)
    : items_(items), level_(level), archiveFd_(archiveFd), pool_(pool)
{
}

// Whether a large item's old entry holds its bytes, checked on a worker (it
// reads the whole file, and the entry's data when the CRC matches) while the
// caller waits: its chunks are only submitted when it does not.
bool AddPipeline::reusedWhole(const AddItem& item, const std::function<void()>& whileWaiting)
{
    const std::uint16_t method = chunkLevel_ > 0 ? method::Deflated : method::Stored;
    if (!item.old.entry || item.old.entry->method != method)
        return false;
    const int archiveFd = archiveFd_;
    auto check = submit(pool_, [&item, archiveFd] {
        Fd fd = host::openFile(item.hostPath, false);
        return fd.valid() && entryHolds(archiveFd, item.old, item.spec->password, fd.get(), item.size);
    });
    while (check.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        whileWaiting();
    return check.get();
}

void AddPipeline::submitNext(const std::function<void()>& whileWaiting)
{
    const AddItem& item = items_[nextItem_];
    int level = level_;
    if (item.size > kWholeFileLimit) {
        if (nextOffset_ == 0) {
            chunkLevel_ = levelForChunks(item, level_);
            if (reusedWhole(item, whileWaiting)) {
                std::promise<std::vector<Piece>> reused;
                reused.set_value({reusedPiece(nextItem_, item, item.old.entry->crc)});
                window_.push_back({reused.get_future(), 0});
                ++nextItem_;
                return;
            }
        }
        level = chunkLevel_;
        std::size_t index = nextItem_;
        std::int64_t offset = nextOffset_;
        std::int64_t size = std::min(kChunkSize, item.size - offset);
        window_.push_back({submit(pool_, [&item, index, offset, level] {
                               return std::vector<Piece>{chunkOf(item, index, offset, level)};
                           }),
                           size});
        windowBytes_ += size;
        nextOffset_ += size;
        if (nextOffset_ >= item.size) {
            nextOffset_ = 0;
            ++nextItem_;
        }
        return;
    }
    // Small files travel in batches, so that each hand-over carries a fair
    // amount of work.
    std::size_t first = nextItem_;
    std::int64_t bytes = 0;
    while (nextItem_ < items_.size() && items_[nextItem_].size <= kWholeFileLimit && bytes < kBatchBytes &&
           nextItem_ - first < kBatchItems)
        bytes += items_[nextItem_++].size;
    std::size_t last = nextItem_;
    const auto& items = items_;
    const int archiveFd = archiveFd_;
    window_.push_back({submit(pool_, [&items, first, last, level, archiveFd] {
                           std::vector<Piece> pieces;
                           pieces.reserve(last - first);
                           for (std::size_t i = first; i < last; ++i)
                               pieces.push_back(wholeFile(items[i], i, level, archiveFd));
                           return pieces;
                       }),
                       bytes});
    windowBytes_ += bytes;
}

void AddPipeline::fill(const std::function<void()>& whileWaiting)
{
    std::size_t maxPending = 4 + 4 * static_cast<std::size_t>(pool_.size());
    while (nextItem_ < items_.size() && windowBytes_ < kWindowBytes && window_.size() < maxPending)
        submitNext(whileWaiting);
}

std::optional<Piece> AddPipeline::next(const std::function<void()>& whileWaiting)
{
    if (ready_.empty()) {
        fill(whileWaiting);
        if (window_.empty())
            return std::nullopt;
        Pending pending = std::move(window_.front());
        window_.pop_front();
        while (pending.pieces.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            whileWaiting();
        windowBytes_ -= pending.bytes;
        auto pieces = pending.pieces.get();
        ready_.assign(std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
        fill(whileWaiting);
    }
    Piece piece = std::move(ready_.front());
    ready_.pop_front();
    return piece;
}

} // namespace qvn::engines
