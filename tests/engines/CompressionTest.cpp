// What the add engine deflates and what it stores: an entry is never larger
// than its data (plus the encryption header), large and encrypted files
// included, and every level makes archives that the peers read.
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineFixture.h"

namespace qvn::test {
namespace {

using Lines = std::vector<std::string>;

class Compression : public EngineTest {
protected:
    // "name method compressed-size size" for each entry, as Python reads it,
    // once unzip has checked every entry's data (with the password).
    Lines entries(const std::string& password = {})
    {
        std::string output;
        EXPECT_EQ(shell("unzip -tq -P '" + password + "' " + peer(zip_), &output), 0) << output;
        EXPECT_EQ(python("import zipfile\n"
                         "for i in zipfile.ZipFile('" + peer(zip_) + "').infolist():\n"
                         "    print(i.filename, i.compress_type, i.compress_size, i.file_size)\n",
                         &output),
                  0)
            << output;
        Lines lines;
        for (std::size_t start = 0, nl; (nl = output.find('\n', start)) != std::string::npos; start = nl + 1)
            lines.push_back(output.substr(start, nl - start));
        return lines;
    }
};

// An 8 MiB + 1 random file grew to 8,389,294 bytes in its entry; a chunk
// that did not shrink was kept as deflate's stored blocks.
TEST_F(Compression, DataThatDoesNotShrinkIsStoredLargeFilesIncluded)
{
    const std::string noise = sampleNoise((8u << 20) + 1, 1);
    write(src_ + "small.bin", noise.substr(0, 100000));
    write(src_ + "large.bin", noise);
    write(src_ + "large.txt", sampleText(9u << 20, 2));
    for (const std::string password : {"", "pw"}) {
        SCOPED_TRACE(password);
        std::filesystem::remove(host(zip_));
        ScriptedCallback add;
        ASSERT_EQ(addAll(add, password), 3);
        const auto stored = [&](const std::string& name, std::size_t size) {
            return name + " 0 " + std::to_string(size + (password.empty() ? 0 : 12)) + " " + std::to_string(size);
        };
        const Lines lines = entries(password);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], stored("large.bin", noise.size()));
        EXPECT_TRUE(lines[1].starts_with("large.txt 8 ")) << lines[1];
        EXPECT_EQ(lines[2], stored("small.bin", 100000));

        ScriptedCallback extract;
        EXPECT_EQ(extractAll(extract, password), 3);
        EXPECT_TRUE(read(out_ + "\\large.bin") == noise);
        EXPECT_TRUE(read(out_ + "\\large.txt") == sampleText(9u << 20, 2));
        std::filesystem::remove_all(host(out_));
        std::filesystem::create_directories(host(out_));
    }
}

TEST_F(Compression, EveryLevelMakesArchivesThePeersRead)
{
    // A large file whose chunks alternate between text and noise, and small ones.
    std::string mixed;
    for (unsigned i = 0; i < 10; ++i)
        mixed += i % 3 == 2 ? sampleNoise(900000, i) : sampleText(1100000, i);
    write(src_ + "mixed.dat", mixed);
    write(src_ + "a.txt", sampleText(30000, 20));
    write(src_ + "b.txt", sampleText(10, 21));
    for (int level : {0, 1, 6, 9, 12}) {
        SCOPED_TRACE(level);
        std::filesystem::remove(host(zip_));
        ScriptedCallback add;
        ZipBlock block(add, zip_);
        block.params.level = level;
        block.spec("*.*", src_);
        ASSERT_EQ(block.run(), 3);
        const Lines lines = entries();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_TRUE(lines[0].starts_with(level == 0 ? "a.txt 0 " : "a.txt 8 ")) << lines[0];
        EXPECT_TRUE(lines[2].starts_with(level == 0 ? "mixed.dat 0 " : "mixed.dat 8 ")) << lines[2];
        ScriptedCallback extract;
        EXPECT_EQ(extractAll(extract), 3);
        EXPECT_TRUE(read(out_ + "\\mixed.dat") == mixed);
        std::filesystem::remove_all(host(out_));
        std::filesystem::create_directories(host(out_));
    }
}

// Levels above 9 are there for the smallest archive: none may come out
// larger than 9 (on Windows, whose zlib has no such levels, they are 9).
TEST_F(Compression, TheHighestLevelsAreNeverLargerThanNine)
{
    write(src_ + "text.txt", sampleText(400000, 30));
    write(src_ + "large.txt", sampleText((8u << 20) + 300000, 31)); // deflated in chunks
    const auto archiveSize = [&](int level) {
        std::filesystem::remove(host(zip_));
        ScriptedCallback add;
        ZipBlock block(add, zip_);
        block.params.level = level;
        block.spec("*.*", src_);
        EXPECT_EQ(block.run(), 2);
        EXPECT_EQ(entries().size(), 2u); // unzip -t passed
        return std::filesystem::file_size(host(zip_));
    };
    const auto nine = archiveSize(9);
    for (int level : {10, 11, 12}) {
        SCOPED_TRACE(level);
        EXPECT_LE(archiveSize(level), nine);
    }
}

} // namespace
} // namespace qvn::test
