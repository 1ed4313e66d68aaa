#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <zlib.h>

struct libdeflate_compressor;
struct libdeflate_decompressor;

// Raw deflate (ZIP method 8): whole buffers through libdeflate, large files
// as a chain of zlib-compressed chunks, and CRC-32.
namespace qvn::engines {

std::uint32_t crc32Of(std::uint32_t crc, const void* data, std::size_t size);
std::uint32_t crc32Combine(std::uint32_t first, std::uint32_t second, std::int64_t secondSize);

// Compresses whole buffers at a ZIP deflate level (1 to 9).
class BufferCompressor {
public:
    explicit BufferCompressor(int level);
    ~BufferCompressor();
    BufferCompressor(const BufferCompressor&) = delete;
    BufferCompressor& operator=(const BufferCompressor&) = delete;

    // The deflated data, or nullopt-like empty result when it would not be
    // smaller than the input (the caller then stores it).
    bool compress(std::string_view in, std::string& out);

private:
    libdeflate_compressor* compressor_;
};

// One chunk of a large file as raw deflate blocks that continue the stream of
// the chunks before it: the last 32 KiB of the preceding data is the
// dictionary; every chunk but the last ends byte-aligned, the last ends the
// stream. A chunk that does not compress becomes stored blocks.
std::string deflateChunk(std::string_view chunk, std::string_view dictionary, bool last, int level);

inline constexpr std::size_t kDictionarySize = 32 * 1024;

// Inflates a whole buffer whose inflated size is known; false when the data
// is damaged or inflates to any other size.
class BufferDecompressor {
public:
    BufferDecompressor();
    ~BufferDecompressor();
    BufferDecompressor(const BufferDecompressor&) = delete;
    BufferDecompressor& operator=(const BufferDecompressor&) = delete;

    bool decompress(std::string_view in, std::string& out, std::size_t size);

private:
    libdeflate_decompressor* decompressor_;
};

// Streaming inflate of raw deflate data, refusing to produce more than a
// limit so that no entry can fill the disk beyond its declared size.
class StreamInflater {
public:
    using Sink = std::function<void(const char* data, std::size_t size)>;
    explicit StreamInflater(std::int64_t limit);
    ~StreamInflater();
    StreamInflater(const StreamInflater&) = delete;
    StreamInflater& operator=(const StreamInflater&) = delete;

    // Feeds input; false when the data is damaged or overruns the limit.
    bool feed(std::string_view in, const Sink& sink);
    bool finished() const { return finished_; }
    std::int64_t produced() const { return produced_; }

private:
    z_stream stream_{};
    std::int64_t limit_;
    std::int64_t produced_ = 0;
    bool finished_ = false;
    std::unique_ptr<char[]> buffer_;
};

} // namespace qvn::engines
