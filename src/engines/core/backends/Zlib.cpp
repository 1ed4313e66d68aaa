// Whole-buffer deflate and inflate and CRC-32 through zlib: Windows has no
// libdeflate. zlib's levels are the ZIP levels themselves.
#include "Deflate.h"

#include <algorithm>
#include <limits>
#include <new>

namespace qvn::engines {

// zlib takes lengths as uInt, so a longer buffer goes through in pieces, each continuing from the
// CRC of the last. With a 32-bit uInt, 5 GiB becomes 4294967295 and then 1073741825 bytes. An
// empty buffer returns crc unchanged.
std::uint32_t crc32Of(std::uint32_t crc, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const Bytef*>(data);
    while (size > 0) {
        const uInt piece = static_cast<uInt>(std::min<std::size_t>(size, std::numeric_limits<uInt>::max()));
        crc = static_cast<std::uint32_t>(::crc32(crc, bytes, piece));
        bytes += piece;
        size -= piece;
    }
    return crc;
}

struct BufferCompressor::State {
    z_stream stream{};
};

BufferCompressor::BufferCompressor(int level) : state_(std::make_unique<State>())
{
    // Negative window bits select raw deflate, which is what ZIP entries hold, without zlib's
    // header and checksum. Levels are clamped: 0 becomes 1, 12 becomes 9.
    if (deflateInit2(&state_->stream, std::clamp(level, 1, 9), Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
}

BufferCompressor::~BufferCompressor()
{
    deflateEnd(&state_->stream);
}

bool BufferCompressor::compress(std::string_view in, std::string& out)
{
    if (in.empty() || in.size() > std::numeric_limits<uInt>::max())
        return false;
    z_stream& s = state_->stream;
    // Starts a new stream but keeps the memory and level, so one compressor serves many buffers.
    deflateReset(&s);
    // One byte less than the input, so success always means a gain; a single byte can never
    // succeed.
    out.resize(in.size() - 1);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    // Anything but the stream's end means it would not fit in less than the input.
    const bool ended = deflate(&s, Z_FINISH) == Z_STREAM_END;
    out.resize(ended ? s.total_out : 0);
    return ended;
}

struct BufferDecompressor::State {
    z_stream stream{};
};

BufferDecompressor::BufferDecompressor() : state_(std::make_unique<State>())
{
    if (inflateInit2(&state_->stream, -15) != Z_OK)
        throw std::bad_alloc();
}

BufferDecompressor::~BufferDecompressor()
{
    inflateEnd(&state_->stream);
}

// The size must be exact: a longer stream cannot finish in the buffer, and a shorter one fails the
// total_out comparison. After false, the contents of out are not usable.
bool BufferDecompressor::decompress(std::string_view in, std::string& out, std::size_t size)
{
    if (in.size() > std::numeric_limits<uInt>::max() || size > std::numeric_limits<uInt>::max())
        return false;
    z_stream& s = state_->stream;
    inflateReset(&s);
    out.resize(size);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(size);
    return inflate(&s, Z_FINISH) == Z_STREAM_END && s.total_out == size;
}

} // namespace qvn::engines
