/*
 * Decodes one archive member into a temporary file, or into nothing when it is only checked.
 * EntryReader walks the member's bytes and decrypts them in order, the inflate or copy function
 * turns them into plain data, and Output writes, counts and checksums that data. Small members are
 * inflated in one step; larger ones, and those that fail that way, are streamed by a fresh reader.
 * Problems travel as a thrown Failure, which extractEntry turns into the result. For an encrypted
 * member open must succeed before next is called, and authentic comes last.
 */
#include "EntryExtractor.h"

#include <cerrno>

#include "Deflate.h"
#include "EngineError.h"
#include "HostIo.h"
#include "PkCrypto.h"
#include "WinZipAes.h"
#include "ZipDirectory.h"

namespace qvn::engines {

namespace {

constexpr std::size_t kReadChunk = 1 << 20;
// Applies to the compressed and the inflated size separately, so one member holds at most about 16
// MiB in its two buffers.
constexpr std::int64_t kWholeBufferLimit = 8 << 20;

// Thrown inside an extraction to end it with an outcome.
struct Failure {
    // systemCode stays 0 when the cause is the archive's content and not a failed system call.
    Outcome outcome;
    int systemCode;
    std::string reason;
};

// Reads strictly forward: the decryption state depends on every byte before, so a reader cannot go
// back and a retry needs a new one. It keeps references to the source and the entry, which must
// outlive it.
class EntryReader {
public:
    EntryReader(const ExtractSource& source, const EntryInfo& entry) : source_(source), entry_(entry)
    {
        try {
            offset_ = entryDataOffset(source.archiveFd, entry, source.dataLimit);
        } catch (const FormatError& e) {
            throw Failure{Outcome::CannotRead, 0, e.what()};
        }
        remaining_ = entry.compressedSize;
        if (entry.method == kAesMethod && entry.encrypted())
            aes_ = findAesExtra(entry.extra);
    }

    // Reads and checks the encryption header; false when the password fails.
    bool open(const std::string& password)
    {
        if (aes_)
            return openAes(password);
        if (remaining_ < static_cast<std::int64_t>(kEncryptionHeaderSize))
            throw Failure{Outcome::Damaged, 0, "the encryption header is missing"};
        EncryptionHeader header{};
        read(header.data(), header.size());
        keys_.emplace(password);
        // The header runs through the same keys that later decrypt the data. The check compares
        // very little, so a wrong password can pass here and show up later as damaged data or a
        // CRC error.
        return acceptsHeader(*keys_, header, checkByteOf(entry_));
    }

    std::int64_t remaining() const { return remaining_; }

    // Gives the next decrypted piece, shorter than limit at the end of the data and empty after
    // it.
    std::string next(std::size_t limit)
    {
        std::string data(static_cast<std::size_t>(std::min<std::int64_t>(remaining_, static_cast<std::int64_t>(limit))), '\0');
        read(data.data(), data.size());
        if (keys_)
            keys_->decrypt(reinterpret_cast<std::uint8_t*>(data.data()), data.size());
        if (decryptor_)
            decryptor_->decrypt(reinterpret_cast<std::uint8_t*>(data.data()), data.size());
        return data;
    }

    // Reads what is left of the data and, for AES, checks the authentication
    // code after it; false when the data is not what was encrypted.
    bool authentic()
    {
        if (!decryptor_)
            return true;
        // The inflater may finish before the compressed data does, yet the code covers all of it,
        // so the rest still has to pass through the decryptor.
        while (remaining_ > 0)
            next(kReadChunk);
        std::array<std::uint8_t, kAesAuthSize> stored{};
        // openAes took the code's bytes off the count; they are put back because read subtracts
        // what it reads, which leaves the count at zero.
        remaining_ += static_cast<std::int64_t>(kAesAuthSize);
        read(stored.data(), stored.size());
        return stored == decryptor_->authCode();
    }

private:
    bool openAes(const std::string& password)
    {
        std::size_t header = aes_->saltSize() + kAesVerifierSize;
        // Salt, verifier and code must all fit, or the count would go negative below. With AES-256
        // they take 16, 2 and 10 bytes, so a member of 128 compressed bytes has 100 bytes of data.
        if (remaining_ < static_cast<std::int64_t>(header + kAesAuthSize))
            throw Failure{Outcome::Damaged, 0, "the encryption header is missing"};
        std::string head(header, '\0');
        read(head.data(), head.size());
        remaining_ -= static_cast<std::int64_t>(kAesAuthSize); // the code follows the data
        decryptor_.emplace(password, *aes_, std::string_view(head).substr(0, aes_->saltSize()));
        const auto& verifier = decryptor_->verifier();
        // The verifier is only two bytes long, so about one wrong password in 65536 passes; the
        // authentication code then catches it.
        return std::equal(verifier.begin(), verifier.end(),
                          reinterpret_cast<const std::uint8_t*>(head.data()) + aes_->saltSize());
    }

    void read(void* buffer, std::size_t size)
    {
        try {
            // A short count means the file ended. This Failure is not an IoError, so the handler
            // below lets it through.
            if (preadFull(source_.archiveFd, buffer, size, offset_) != size)
                throw Failure{Outcome::CannotRead, 0, "the archive is truncated"};
        } catch (const IoError& e) {
            throw Failure{Outcome::CannotRead, e.systemCode(), e.what()};
        }
        offset_ += static_cast<std::int64_t>(size);
        remaining_ -= static_cast<std::int64_t>(size);
    }

    const ExtractSource& source_;
    const EntryInfo& entry_;
    std::int64_t offset_ = 0;
    std::int64_t remaining_ = 0;
    // At most one of keys_ and decryptor_ is set, by open; with neither, next returns the bytes as
    // they are stored.
    std::optional<PkKeys> keys_;
    std::optional<AesInfo> aes_;
    std::optional<AesDecryptor> decryptor_;
};

class Output {
public:
    // fd: the file written, or -1 to drop the data after counting and
    // checking it; written: where the count of bytes is kept.
    Output(int fd, std::atomic<std::int64_t>& progress, std::int64_t& written)
        : fd_(fd), progress_(progress), written_(written)
    {
    }

    void write(const char* data, std::size_t size)
    {
        try {
            // The count so far is also the file offset, so it may grow only after the write has
            // succeeded.
            if (fd_ >= 0)
                pwriteAll(fd_, data, size, written_);
        } catch (const IoError& e) {
            throw Failure{Outcome::CannotWrite, e.systemCode(), e.what()};
        }
        crc_ = crc32Of(crc_, data, size);
        written_ += static_cast<std::int64_t>(size);
        progress_ += static_cast<std::int64_t>(size);
    }

    void rewind()
    {
        // Takes back this member's bytes alone, because the progress counter belongs to the caller
        // and may hold those of other members.
        progress_ -= written_;
        written_ = 0;
        crc_ = 0;
    }

    std::int64_t written() const { return written_; }
    std::uint32_t crc() const { return crc_; }

private:
    int fd_;
    std::atomic<std::int64_t>& progress_;
    std::int64_t& written_;
    std::uint32_t crc_ = 0;
};

// Inflates a member that fits a bounded buffer in one step; false when
// that fails (the caller then streams it to keep what can be read).
bool inflateWhole(EntryReader& reader, const EntryInfo& entry, Output& out)
{
    // Checked before anything is read, so a large declared size never leads to a large buffer. A
    // failure further down leaves the reader used up.
    if (reader.remaining() > kWholeBufferLimit || entry.size > kWholeBufferLimit)
        return false;
    std::string compressed = reader.next(static_cast<std::size_t>(reader.remaining()));
    std::string data;
    if (!borrowDecompressor()->decompress(compressed, data, entry.size))
        return false;
    out.write(data.data(), data.size());
    return true;
}

void inflateStream(EntryReader& reader, const EntryInfo& entry, Output& out, const std::atomic<bool>& stop)
{
    // The declared size is the limit, so data that inflates beyond it makes feed fail and counts
    // as damaged.
    StreamInflater inflater(entry.size);
    auto sink = [&out](const char* data, std::size_t size) { out.write(data, size); };
    while (reader.remaining() > 0 && !inflater.finished()) {
        if (stop)
            throw Failure{Outcome::Stopped, 0, {}};
        if (!inflater.feed(reader.next(kReadChunk), sink))
            throw Failure{Outcome::Damaged, 0, "the compressed data is damaged"};
    }
    // The input ran out before the final deflate block was complete.
    if (!inflater.finished())
        throw Failure{Outcome::Damaged, 0, "the compressed data ends early"};
}

void copyStored(EntryReader& reader, const EntryInfo& entry, Output& out, const std::atomic<bool>& stop)
{
    while (reader.remaining() > 0) {
        if (stop)
            throw Failure{Outcome::Stopped, 0, {}};
        std::string data = reader.next(kReadChunk);
        // Data that is too long is cut at the declared size before it is reported: with 10 bytes
        // declared, 8 written and a piece of 5, room is 2, so 2 bytes are written and the member
        // is damaged.
        std::size_t room = static_cast<std::size_t>(std::max<std::int64_t>(0, entry.size - out.written()));
        out.write(data.data(), std::min(room, data.size()));
        if (data.size() > room)
            throw Failure{Outcome::Damaged, 0, "the stored data is longer than declared"};
    }
}

void applyAttributes(const Fd& file, const EntryInfo& entry)
{
    // A Unix mode wins when the entry has one; the read-only attribute counts only without it.
    if (auto mode = entry.unixMode())
        host::setMode(file, *mode & 0777); // never set-id or sticky
    else if (entry.externalAttributes & 0x01)
        host::setMode(file, 0444);
    host::setModified(file, entry.modified());
}

} // namespace

std::optional<std::uint16_t> dataMethodOf(const EntryInfo& entry)
{
    if (entry.flags & flag::StrongEncryption)
        return std::nullopt;
    if (entry.method != kAesMethod)
        return entry.method;
    // AES data without the encryption flag cannot be read: there would be no
    // password to decrypt it with.
    if (auto aes = findAesExtra(entry.extra); aes && entry.encrypted())
        return aes->method;
    return std::nullopt;
}

bool passwordOpens(const ExtractSource& source, const EntryInfo& entry, const std::string& password)
{
    // Any failure, an unreadable archive or a missing header included, counts as a password that
    // does not open. The entry should be encrypted, since its first bytes are taken as an
    // encryption header without asking.
    try {
        EntryReader reader(source, entry);
        return reader.open(password);
    } catch (const Failure&) {
        return false;
    }
}

Extracted extractEntry(const ExtractSource& source, const ExtractItem& item, const Destination* destination,
                       const std::optional<std::string>& password, std::atomic<std::int64_t>& progress,
                       const std::atomic<bool>& stop)
{
    Extracted result;
    const EntryInfo& entry = *item.entry;
    try {
        EntryReader reader(source, entry);
        // Decided before a temporary file is made, so a missing or wrong password leaves nothing
        // behind.
        if (entry.encrypted() && (!password || !reader.open(*password)))
            return {Outcome::NeedPassword, 0, {}, 0, nullptr, std::nullopt};
        if (destination) {
            try {
                result.folder = destination->folderOf(item.parts, false);
                result.temp.emplace(result.folder ? result.folder : destination->root(), ".zzz");
            } catch (const IoError& e) {
                throw Failure{Outcome::CannotWrite, e.systemCode(), e.what()};
            }
        }
        // Counts straight into result.written, so the number of bytes survives a Failure thrown
        // midway.
        Output out(result.temp ? result.temp->fd() : -1, progress, result.written);
        EntryReader* used = &reader;
        std::optional<EntryReader> again;
        if (dataMethodOf(entry) == method::Stored) {
            copyStored(reader, entry, out, stop);
        } else if (!inflateWhole(reader, entry, out)) {
            out.rewind();
            // Starts again at the first byte of the data. The password has already opened this
            // member, so the answer is not checked again, but open must run to set up the
            // decryption. The authentication code is then asked of this reader, the one that saw
            // all the data.
            used = &again.emplace(source, entry);
            if (entry.encrypted())
                again->open(*password);
            inflateStream(*again, entry, out, stop);
        }
        // Both decoders refuse data beyond the declared size, so a difference here means too
        // little.
        if (out.written() != entry.size)
            throw Failure{Outcome::Damaged, 0, "the data is shorter than declared"};
        if (!used->authentic())
            throw Failure{Outcome::Damaged, 0, "the authentication code does not match"};
        auto aes = entry.method == kAesMethod ? findAesExtra(entry.extra) : std::nullopt;
        // WinZip's AE-2 format (vendor version 2) leaves the CRC out and relies on the
        // authentication code; AE-1 has both.
        bool crcStored = !aes || aes->vendorVersion == 1;
        if (source.verifyCrc && crcStored && out.crc() != entry.crc)
            throw Failure{Outcome::Damaged, 0, "CRC error"};
    } catch (const Failure& f) {
        result.outcome = f.outcome;
        result.systemCode = f.systemCode;
        result.reason = f.reason;
        // A damaged member keeps its temporary file with whatever could be decoded, so the caller
        // can decide about it; other failures drop it.
        if (f.outcome != Outcome::Damaged)
            result.temp.reset();
    }
    if (result.temp) {
        applyAttributes(result.temp->file(), entry);
        // Closing can report a write that failed late, so the result counts as good only after it;
        // a failure replaces the whole result, temporary file included.
        if (int rc = result.temp->close(); rc != 0) {
            result = {Outcome::CannotWrite, rc, "cannot write the file", 0, nullptr, std::nullopt};
        }
    }
    return result;
}

} // namespace qvn::engines
