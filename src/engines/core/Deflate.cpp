#include "Deflate.h"

#include <algorithm>
#include <array>
#include <new>

#include "zipformat/ZipFormat.h"

namespace qvn::engines {

namespace {

constexpr std::size_t kOutBufferSize = 256 * 1024;
constexpr std::size_t kMaxStoredBlock = 0xFFFF;
constexpr std::size_t kScanBufferSize = 64 * 1024;

// Raw deflate stored blocks holding data; the last one ends the stream when
// last is set.
std::string storedBlocks(std::string_view data, bool last)
{
    std::string out;
    out.reserve(data.size() + (data.size() / kMaxStoredBlock + 1) * 5);
    do {
        std::size_t n = std::min(data.size(), kMaxStoredBlock);
        bool final = last && n == data.size();
        out.push_back(final ? 1 : 0);
        zipformat::put16(out, static_cast<std::uint32_t>(n));
        zipformat::put16(out, static_cast<std::uint32_t>(~n & 0xFFFF));
        out.append(data.substr(0, n));
        data.remove_prefix(n);
    } while (!data.empty());
    return out;
}

struct Inflater {
    z_stream s{};
    Inflater()
    {
        if (inflateInit2(&s, -15) != Z_OK)
            throw std::bad_alloc();
    }
    ~Inflater() { inflateEnd(&s); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

// Clears count bits of a deflate stream from a bit position on (bits fill
// each byte from its lowest), all within one byte.
void clearBitsFrom(std::string& stream, std::int64_t bit, std::int64_t count)
{
    char& byte = stream[static_cast<std::size_t>(bit / 8)];
    const unsigned mask = ((1U << count) - 1) << (bit % 8);
    byte = static_cast<char>(static_cast<unsigned char>(byte) & ~mask);
}

// Turns a complete raw deflate stream into one that goes on: the final bit of
// its last block is cleared, and an empty stored block after it brings the
// end to a byte boundary. zlib, stopping at every block boundary, tells where
// the last block starts and where the stream ends. False when the stream is
// not one of rawSize bytes.
bool leaveStreamOpen(std::string& stream, std::size_t rawSize)
{
    Inflater inflater;
    z_stream& s = inflater.s;
    std::array<Bytef, kScanBufferSize> scratch{};
    s.next_in = reinterpret_cast<Bytef*>(stream.data());
    s.avail_in = static_cast<uInt>(stream.size());
    std::int64_t lastBlock = 0; // bit position of the last block's header
    for (;;) {
        s.next_out = scratch.data();
        s.avail_out = static_cast<uInt>(scratch.size());
        int rc = inflate(&s, Z_BLOCK);
        if (rc != Z_OK && rc != Z_STREAM_END)
            return false;
        const bool boundary = (s.data_type & 128) != 0;
        const bool inLastBlock = (s.data_type & 64) != 0;
        std::int64_t bit = static_cast<std::int64_t>(stream.size() - s.avail_in) * 8 - (s.data_type & 7);
        if (boundary && inLastBlock) {
            if (s.total_out != rawSize)
                return false;
            clearBitsFrom(stream, lastBlock, 1);
            // The empty stored block: three zero bits, zeros to the byte
            // boundary, then its lengths.
            if (bit % 8 != 0)
                clearBitsFrom(stream, bit, 8 - bit % 8);
            stream.resize(static_cast<std::size_t>((bit + 3 + 7) / 8), '\0');
            stream.append("\x00\x00\xFF\xFF", 4);
            return true;
        }
        if (boundary)
            lastBlock = bit;
        else if (rc == Z_STREAM_END || (s.avail_in == 0 && s.avail_out != 0))
            return false; // ended without a boundary stop, or cut short
    }
}

} // namespace

std::uint32_t crc32Combine(std::uint32_t first, std::uint32_t second, std::int64_t secondSize)
{
    return static_cast<std::uint32_t>(crc32_combine(first, second, static_cast<z_off_t>(secondSize)));
}

CodecShelf<BufferCompressor>::Lease borrowCompressor(int level)
{
    static CodecShelf<BufferCompressor> shelf;
    return shelf.borrow(level, level);
}

CodecShelf<BufferDecompressor>::Lease borrowDecompressor()
{
    static CodecShelf<BufferDecompressor> shelf;
    return shelf.borrow(0);
}

bool sampleShrinks(std::string_view sample)
{
    std::string out;
    return borrowCompressor(1)->compress(sample, out) && out.size() < sample.size() - sample.size() / 64;
}

bool worthDeflating(std::string_view data)
{
    return worthDeflating(static_cast<std::int64_t>(data.size()), [data](std::int64_t offset, std::int64_t size) {
        return data.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
    });
}

std::string deflateChunk(BufferCompressor& compressor, std::string_view chunk, bool last)
{
    std::string out;
    if (worthDeflating(chunk) && compressor.compress(chunk, out) && (last || leaveStreamOpen(out, chunk.size())))
        return out;
    return storedBlocks(chunk, last);
}

StreamInflater::StreamInflater(std::int64_t limit)
    : limit_(limit), buffer_(std::make_unique<char[]>(kOutBufferSize))
{
    if (inflateInit2(&stream_, -15) != Z_OK)
        throw std::bad_alloc();
}

StreamInflater::~StreamInflater()
{
    inflateEnd(&stream_);
}

bool StreamInflater::feed(std::string_view in, const Sink& sink)
{
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream_.avail_in = static_cast<uInt>(in.size());
    while (!finished_ && (stream_.avail_in > 0 || stream_.avail_out == 0)) {
        stream_.next_out = reinterpret_cast<Bytef*>(buffer_.get());
        stream_.avail_out = kOutBufferSize;
        int rc = inflate(&stream_, Z_NO_FLUSH);
        std::size_t n = kOutBufferSize - stream_.avail_out;
        if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && n == 0))
            return false;
        produced_ += static_cast<std::int64_t>(n);
        if (produced_ > limit_)
            return false;
        if (n > 0)
            sink(buffer_.get(), n);
        finished_ = rc == Z_STREAM_END;
        if (rc == Z_BUF_ERROR)
            break;
    }
    return true;
}

} // namespace qvn::engines
