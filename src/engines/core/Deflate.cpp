#include "Deflate.h"

#include <algorithm>
#include <array>
#include <new>

#include <libdeflate.h>

#include "engines/format/ZipFormat.h"

namespace qvn::engines {

namespace {

constexpr std::size_t kOutBufferSize = 256 * 1024;
constexpr std::size_t kMaxStoredBlock = 0xFFFF;

// libdeflate compresses better than zlib at the same level: its level 6
// already beats zlib's 9 on text, at a fraction of the time. The levels above
// cost far more time than they gain.
int libdeflateLevel(int level)
{
    static constexpr std::array<int, 10> kLevels{0, 1, 2, 3, 4, 5, 5, 6, 6, 6};
    return kLevels[static_cast<std::size_t>(std::clamp(level, 1, 9))];
}

// zlib's levels above 6 take twice the time for well under 1 % in size.
int zlibLevel(int level)
{
    return std::clamp(level, 1, 6);
}

// A quick trial on the start of a chunk: true when it will not compress, so
// that the chunk is stored without trying the slow way.
bool looksIncompressible(std::string_view chunk)
{
    constexpr std::size_t kSample = 64 * 1024;
    std::string_view sample = chunk.substr(0, kSample);
    uLongf size = compressBound(static_cast<uLong>(sample.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(sample.data()),
                  static_cast<uLong>(sample.size()), 1) != Z_OK)
        return false;
    return size >= sample.size() - sample.size() / 64;
}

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

struct Deflater {
    z_stream s{};
    explicit Deflater(int level)
    {
        if (deflateInit2(&s, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&s); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
};

} // namespace

std::uint32_t crc32Of(std::uint32_t crc, const void* data, std::size_t size)
{
    return libdeflate_crc32(crc, data, size);
}

std::uint32_t crc32Combine(std::uint32_t first, std::uint32_t second, std::int64_t secondSize)
{
    return static_cast<std::uint32_t>(crc32_combine(first, second, static_cast<z_off_t>(secondSize)));
}

BufferCompressor::BufferCompressor(int level)
    : compressor_(libdeflate_alloc_compressor(libdeflateLevel(level)))
{
    if (!compressor_)
        throw std::bad_alloc();
}

BufferCompressor::~BufferCompressor()
{
    libdeflate_free_compressor(compressor_);
}

bool BufferCompressor::compress(std::string_view in, std::string& out)
{
    if (in.empty())
        return false;
    out.resize(in.size() - 1);
    std::size_t n = libdeflate_deflate_compress(compressor_, in.data(), in.size(), out.data(), out.size());
    out.resize(n);
    return n != 0;
}

std::string deflateChunk(std::string_view chunk, std::string_view dictionary, bool last, int level)
{
    if (looksIncompressible(chunk))
        return storedBlocks(chunk, last);
    Deflater d(zlibLevel(level));
    if (!dictionary.empty())
        deflateSetDictionary(&d.s, reinterpret_cast<const Bytef*>(dictionary.data()),
                             static_cast<uInt>(dictionary.size()));
    std::string out(deflateBound(&d.s, static_cast<uLong>(chunk.size())) + 16, '\0');
    d.s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    d.s.avail_in = static_cast<uInt>(chunk.size());
    d.s.next_out = reinterpret_cast<Bytef*>(out.data());
    d.s.avail_out = static_cast<uInt>(out.size());
    deflate(&d.s, last ? Z_FINISH : Z_SYNC_FLUSH);
    out.resize(d.s.total_out);
    if (out.size() >= chunk.size() + 5 && !chunk.empty())
        return storedBlocks(chunk, last);
    return out;
}

BufferDecompressor::BufferDecompressor() : decompressor_(libdeflate_alloc_decompressor())
{
    if (!decompressor_)
        throw std::bad_alloc();
}

BufferDecompressor::~BufferDecompressor()
{
    libdeflate_free_decompressor(decompressor_);
}

bool BufferDecompressor::decompress(std::string_view in, std::string& out, std::size_t size)
{
    out.resize(size);
    std::size_t actual = 0;
    auto result = libdeflate_deflate_decompress(decompressor_, in.data(), in.size(), out.data(), size, &actual);
    return result == LIBDEFLATE_SUCCESS && actual == size;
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
