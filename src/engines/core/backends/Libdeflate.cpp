// Whole-buffer deflate and inflate and CRC-32 through libdeflate, which is
// faster than zlib at each.
#include "Deflate.h"

#include <algorithm>
#include <array>
#include <new>

#include <libdeflate.h>

namespace qvn::engines {

namespace {

// ZIP levels to libdeflate's, which compress better than zlib's at the same
// level and faster. Above 7 each level costs far more time than it saves
// (8: 1.6 times the time for 0.2 % in size), so 8 and 9, the level of every
// backup, stay at 7: a backup on two cores then takes about a fifth of
// zip -9's time and still comes out a little smaller. 10 to 12 ask for the
// smallest archive whatever it costs: libdeflate's near-optimal parsing,
// about 2 % smaller than 9 at 8 to 14 times its time.
int libdeflateLevel(int level)
{
    static constexpr std::array<int, 13> kLevels{0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 10, 11, 12};
    return kLevels[static_cast<std::size_t>(std::clamp(level, 1, kMaxLevel))];
}

} // namespace

std::uint32_t crc32Of(std::uint32_t crc, const void* data, std::size_t size)
{
    return libdeflate_crc32(crc, data, size);
}

struct BufferCompressor::State {
    libdeflate_compressor* compressor;
};

BufferCompressor::BufferCompressor(int level)
    : state_(std::make_unique<State>(State{libdeflate_alloc_compressor(libdeflateLevel(level))}))
{
    if (!state_->compressor)
        throw std::bad_alloc();
}

BufferCompressor::~BufferCompressor()
{
    libdeflate_free_compressor(state_->compressor);
}

bool BufferCompressor::compress(std::string_view in, std::string& out)
{
    if (in.empty())
        return false;
    out.resize(in.size() - 1);
    std::size_t n = libdeflate_deflate_compress(state_->compressor, in.data(), in.size(), out.data(), out.size());
    out.resize(n);
    return n != 0;
}

struct BufferDecompressor::State {
    libdeflate_decompressor* decompressor;
};

BufferDecompressor::BufferDecompressor() : state_(std::make_unique<State>(State{libdeflate_alloc_decompressor()}))
{
    if (!state_->decompressor)
        throw std::bad_alloc();
}

BufferDecompressor::~BufferDecompressor()
{
    libdeflate_free_decompressor(state_->decompressor);
}

bool BufferDecompressor::decompress(std::string_view in, std::string& out, std::size_t size)
{
    out.resize(size);
    std::size_t actual = 0;
    auto result = libdeflate_deflate_decompress(state_->decompressor, in.data(), in.size(), out.data(), size, &actual);
    return result == LIBDEFLATE_SUCCESS && actual == size;
}

} // namespace qvn::engines
