// The extract engine's test: every chosen member read, decrypted, inflated
// and checked, nothing written, every failure a skip notice.
#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace qvn::test {
namespace {

using Lines = std::vector<std::string>;

class TestMode : public EngineTest {
protected:
    void SetUp() override
    {
        write(src_ + "a.txt", sampleText(5000, 1));
        write(src_ + "sub\\b.bin", sampleNoise(3000, 2));
        write(src_ + "big.txt", sampleText(9u << 20, 3)); // in chunks
    }

    std::int32_t test(ScriptedCallback& callback, const std::string& extractDir, const std::string& password = {})
    {
        UnzBlock block(callback, zip_, extractDir);
        block.params.testOnly = -1;
        block.params.recreateFolders = -1;
        if (!password.empty())
            block.password(password);
        return block.run();
    }
};

TEST_F(TestMode, EveryMemberIsReadAndNothingWritten)
{
    ScriptedCallback add;
    ASSERT_EQ(addAll(add, "pw"), 4); // three files and sub/
    write(out_ + "\\a.txt", "mine");

    for (const std::string& destination : {out_, std::string("C:\\nowhere")}) {
        ScriptedCallback cb;
        cb.answer = passwords({"pw"});
        EXPECT_EQ(test(cb, destination), 3);
        EXPECT_TRUE(cb.skips().empty());
        EXPECT_EQ(cb.progressSum(), 5000 + 3000 + (9 << 20));
        EXPECT_TRUE(cb.of(QVN_MSG_OVERWRITE).empty());
        EXPECT_EQ(cb.of(QVN_MSG_PASSWORD).size(), 1u);
    }
    EXPECT_EQ(folderNames(out_), Lines{"a.txt"});
    EXPECT_EQ(read(out_ + "\\a.txt"), "mine");
    EXPECT_FALSE(exists("C:\\nowhere"));
}

TEST_F(TestMode, FailuresAreSkipNoticesNeverQuestions)
{
    ScriptedCallback add;
    ZipBlock block(add, zip_);
    block.spec("a.txt", src_, false, "pw");
    block.spec("b.bin", src_ + "sub\\");
    ASSERT_EQ(block.run(), 2);
    // b.bin is stored, its data the last before the central directory, whose
    // offset the end record (22 bytes, no comment) holds at its byte 16.
    std::string archive = read(zip_);
    std::size_t central = 0;
    for (std::size_t i = 0; i < 4; ++i)
        central |= static_cast<std::size_t>(static_cast<unsigned char>(archive[archive.size() - 22 + 16 + i])) << (8 * i);
    archive[central - 100] = static_cast<char>(archive[central - 100] ^ 0x55);
    write(zip_, archive);

    ScriptedCallback cb;
    const std::string wrong = passwordsRejectedBy(host(zip_), 1).front();
    cb.answer = passwords({wrong, wrong, wrong});
    EXPECT_EQ(test(cb, out_), 0);
    EXPECT_EQ(cb.skips(), (Lines{"a.txt:4", "b.bin:5"}));
    EXPECT_TRUE(cb.of(QVN_MSG_DAMAGED).empty());
    EXPECT_TRUE(folderNames(out_).empty());
}

} // namespace
} // namespace qvn::test
