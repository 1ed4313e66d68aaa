// Large files are deflated in chunks compressed apart and chained into one
// stream: whatever the chunks hold and wherever their bits end, the chain
// inflates to the whole file and ends exactly where the last chunk ends.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <zlib.h>

#include "Deflate.h"
#include "SampleData.h"

namespace qvn::engines {
namespace {

// Inflates a raw deflate stream; nullopt unless it ends exactly at its end.
std::optional<std::string> inflateAll(const std::string& stream, std::size_t size)
{
    z_stream s{};
    if (inflateInit2(&s, -15) != Z_OK)
        return std::nullopt;
    std::string out(size + 1, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    s.avail_in = static_cast<uInt>(stream.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&s, Z_FINISH);
    const bool whole = rc == Z_STREAM_END && s.avail_in == 0;
    out.resize(s.total_out);
    inflateEnd(&s);
    return whole ? std::optional(out) : std::nullopt;
}

TEST(DeflateChunks, AChainInflatesToTheWholeFile)
{
    for (int level : {1, 6, 9}) {
        SCOPED_TRACE(level);
        std::mt19937 rng(static_cast<unsigned>(level));
        BufferCompressor compressor(level);
        std::string file;
        std::string stream;
        bool storedChunk = false;
        for (int i = 0; i < 80; ++i) {
            const std::size_t size = i % 9 == 0 ? 1 + rng() % 8 : 1 + rng() % 150000;
            std::string chunk;
            switch (rng() % 3) {
            case 0:
                chunk = test::sampleText(size, static_cast<unsigned>(rng()));
                break;
            case 1:
                chunk = test::sampleNoise(size, static_cast<unsigned>(rng()));
                break;
            default:
                chunk = std::string(size, static_cast<char>(rng()));
                break;
            }
            const bool last = i == 79;
            std::string piece = deflateChunk(compressor, chunk, last);
            storedChunk = storedChunk || piece.size() > chunk.size();
            stream += piece;
            file += chunk;
        }
        EXPECT_TRUE(storedChunk) << "noise chunks are stored blocks";
        EXPECT_LT(stream.size(), file.size());
        const std::optional<std::string> inflated = inflateAll(stream, file.size());
        ASSERT_TRUE(inflated.has_value());
        EXPECT_TRUE(*inflated == file);
    }
}

TEST(DeflateChunks, SamplesDecideWhetherDataIsWorthDeflating)
{
    const std::string text = test::sampleText(1 << 20, 1);
    const std::string noise = test::sampleNoise(1 << 20, 2);
    EXPECT_TRUE(worthDeflating(text));
    EXPECT_FALSE(worthDeflating(noise));
    EXPECT_TRUE(worthDeflating(noise.substr(0, 60000))) << "small data is always tried";
    // Noise at the start and text further on: the later samples find it.
    EXPECT_TRUE(worthDeflating(noise.substr(0, 700000) + text.substr(0, 348576)));
}

} // namespace
} // namespace qvn::engines
