#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <zlib.h>

#include "CodecShelf.h"

// Raw deflate (ZIP method 8): whole buffers and the chunks of large files,
// streaming inflate through zlib, and CRC-32. The whole-buffer codec and the
// CRC come from libdeflate on Linux (backends/Libdeflate.cpp) and from zlib on
// Windows (backends/Zlib.cpp), which has no libdeflate.
namespace qvn::engines {

std::uint32_t crc32Of(std::uint32_t crc, const void* data, std::size_t size);
std::uint32_t crc32Combine(std::uint32_t first, std::uint32_t second, std::int64_t secondSize);

// The highest level: 10 to 12 ask for the smallest data whatever the time
// (libdeflate's near-optimal levels; zlib has none, so its 9).
inline constexpr int kMaxLevel = 12;

// Compresses whole buffers at a deflate level (1 to kMaxLevel).
class BufferCompressor {
public:
    explicit BufferCompressor(int level);
    ~BufferCompressor();
    BufferCompressor(const BufferCompressor&) = delete;
    BufferCompressor& operator=(const BufferCompressor&) = delete;

    // The deflated data, a complete stream, in out; false when it would not
    // be smaller than the input (the caller then stores it).
    bool compress(std::string_view in, std::string& out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Whether a sample shrinks under the quickest deflate.
bool sampleShrinks(std::string_view sample);

inline constexpr std::int64_t kSampleSize = 16 * 1024;
inline constexpr std::int64_t kSampleCount = 4;

// Whether data of a size is worth deflating, judged from samples spread over
// it from its start to its end (read(offset, size) gives the bytes of one):
// true as soon as one shrinks. Data that is not is stored without trying the
// slow way; small data is always worth a try.
template <typename Read>
bool worthDeflating(std::int64_t size, Read&& read)
{
    if (size <= kSampleSize * kSampleCount)
        return true;
    for (std::int64_t i = 0; i < kSampleCount; ++i)
        if (sampleShrinks(read((size - kSampleSize) * i / (kSampleCount - 1), kSampleSize)))
            return true;
    return false;
}

bool worthDeflating(std::string_view data);

// One chunk of a large file as raw deflate blocks that continue the stream of
// the chunks before it. Each chunk is compressed on its own (no history
// crosses a chunk boundary); every chunk but the last ends byte-aligned and
// leaves the stream open, the last ends it. A chunk that does not shrink
// becomes stored blocks.
std::string deflateChunk(BufferCompressor& compressor, std::string_view chunk, bool last);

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
    struct State;
    std::unique_ptr<State> state_;
};

// Whole-buffer codecs lent for the time of one use and kept for the next.
CodecShelf<BufferCompressor>::Lease borrowCompressor(int level);
CodecShelf<BufferDecompressor>::Lease borrowDecompressor();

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
