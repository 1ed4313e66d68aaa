/*
 * Decides whether an old archive entry already holds exactly the given data, by decoding it and
 * comparing every byte. Size and CRC are compared first, since they rule out most changed data
 * without decoding. One entryHolds compares with data in memory, the other with an open file,
 * piece by piece so that memory use stays small. StoredData supplies the entry's decrypted bytes
 * to both. A password that does not open the entry, or data that cannot be decoded, gives false,
 * the same answer as different data.
 */
#include "EntryReuse.h"

#include <algorithm>
#include <cstring>

#include "Deflate.h"
#include "HostIo.h"
#include "PkCrypto.h"

namespace qvn::engines {

namespace {

constexpr std::size_t kReadSize = 1 << 20;

// Reads the entry's stored data piece by piece, decrypting it when the entry
// is encrypted; the encryption header is checked against the password first.
class StoredData {
public:
    StoredData(int archiveFd, const OldEntry& old, const std::optional<std::string>& password)
        : fd_(archiveFd), at_(old.dataOffset), left_(old.entry->compressedSize)
    {
        // An entry without encryption counts as opened, whatever password was given.
        if (!old.entry->encrypted())
            return;
        EncryptionHeader header{};
        if (!password || left_ < static_cast<std::int64_t>(header.size()) ||
            preadFull(fd_, header.data(), header.size(), at_) != header.size()) {
            refused_ = true;
            return;
        }
        keys_.emplace(*password);
        // The header goes through the keys before any data, as their state carries on from it.
        refused_ = !acceptsHeader(*keys_, header, checkByteOf(*old.entry));
        at_ += static_cast<std::int64_t>(header.size());
        left_ -= static_cast<std::int64_t>(header.size());
    }

    // False when the password does not open the entry.
    bool opened() const { return !refused_; }
    std::int64_t left() const { return left_; }

    // The next piece of at most size bytes, empty at the end; nullopt when
    // the archive ends first.
    std::optional<std::string> next(std::size_t size)
    {
        std::string piece(static_cast<std::size_t>(std::min<std::int64_t>(left_, static_cast<std::int64_t>(size))),
                          '\0');
        // At the end the piece is empty and a read of no bytes matches its size, so the caller
        // gets an empty string and not nullopt.
        if (preadFull(fd_, piece.data(), piece.size(), at_) != piece.size())
            return std::nullopt;
        if (keys_)
            keys_->decrypt(reinterpret_cast<std::uint8_t*>(piece.data()), piece.size());
        at_ += static_cast<std::int64_t>(piece.size());
        left_ -= static_cast<std::int64_t>(piece.size());
        return piece;
    }

private:
    int fd_;
    std::int64_t at_;
    std::int64_t left_;
    std::optional<PkKeys> keys_;
    bool refused_ = false;
};

// Data a fresh add would never write for size bytes: more than the bytes
// themselves (stored) and the encryption header, with room to spare. Such an
// entry is not read into memory.
bool oversized(const EntryInfo& entry, std::int64_t size)
{
    // For 800 bytes the bound is 800 + 100 + 64 = 964 compressed bytes.
    return entry.compressedSize > size + size / 8 + 64;
}

bool readsLike(int fd, std::int64_t offset, const char* data, std::size_t size, std::string& scratch)
{
    // The scratch buffer is overwritten here, so data must not point into it.
    scratch.resize(size);
    return preadFull(fd, scratch.data(), size, offset) == size && std::memcmp(scratch.data(), data, size) == 0;
}

} // namespace

bool entryHolds(int archiveFd, const OldEntry& old, const std::optional<std::string>& password, std::string_view raw,
                std::uint32_t crc)
{
    const EntryInfo& entry = *old.entry;
    // Also bounds the single read below, which takes all the stored data at once.
    if (crc != entry.crc || raw.size() != entry.size || oversized(entry, entry.size))
        return false;
    StoredData stored(archiveFd, old, password);
    if (!stored.opened())
        return false;
    const std::optional<std::string> data = stored.next(static_cast<std::size_t>(stored.left()));
    if (!data)
        return false;
    if (entry.method == method::Stored)
        return *data == raw;
    std::string inflated;
    return borrowDecompressor()->decompress(*data, inflated, raw.size()) && inflated == raw;
}

bool entryHolds(int archiveFd, const OldEntry& old, const std::optional<std::string>& password, int fileFd,
                std::int64_t size)
{
    const EntryInfo& entry = *old.entry;
    if (size != entry.size || oversized(entry, size))
        return false;
    std::string buffer(kReadSize, '\0');
    std::uint32_t crc = 0;
    // The first pass reads only the file, for its CRC, so a changed file is found before any of
    // the entry is decoded.
    for (std::int64_t at = 0; at < size;) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(size - at, kReadSize));
        if (preadFull(fileFd, buffer.data(), n, at) != n)
            return false;
        crc = crc32Of(crc, buffer.data(), n);
        at += static_cast<std::int64_t>(n);
    }
    if (crc != entry.crc)
        return false;

    StoredData stored(archiveFd, old, password);
    if (!stored.opened())
        return false;
    std::int64_t compared = 0;
    bool same = true;
    // Limited to the file's size, so an entry that inflates to more fails in feed.
    StreamInflater inflater(size);
    const StreamInflater::Sink compare = [&](const char* data, std::size_t n) {
        // Once a piece differs, the file is not read again and the loop below ends after the
        // current piece. The buffer of the CRC pass is reused as scratch space.
        same = same && readsLike(fileFd, compared, data, n, buffer);
        compared += static_cast<std::int64_t>(n);
    };
    while (same && stored.left() > 0) {
        const std::optional<std::string> piece = stored.next(kReadSize);
        if (!piece)
            return false;
        if (entry.method == method::Stored)
            compare(piece->data(), piece->size());
        else if (!inflater.feed(*piece, compare))
            return false;
    }
    // Matching bytes are not enough: the deflate stream must also have reached its end, or the
    // entry is incomplete.
    if (entry.method == method::Deflated && !inflater.finished())
        return false;
    // Stored data that ends early matches as far as it goes; the count exposes it.
    return same && compared == size;
}

} // namespace qvn::engines
