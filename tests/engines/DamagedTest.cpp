// Damaged archives: the damaged-file question before anything is replaced,
// sizes checked as the data flows, and archives that are no archives.
#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace qvn::test {
namespace {

using Lines = std::vector<std::string>;

class Damaged : public EngineTest {
protected:
    // A stored entry with one byte of its data flipped.
    void makeCorrupted()
    {
        // Noise does not shrink, so it is stored and a byte of the archive is a byte of the file.
        // In deflated data, one flipped byte could upset everything after it.
        write(src_ + "data.bin", sampleNoise(5000, 1));
        ScriptedCallback cb;
        ZipBlock block(cb, zip_);
        block.spec("data.bin", src_);
        ASSERT_EQ(block.run(), 1);
        std::string archive = read(zip_);
        // 30 + 8 + 9 = 47 bytes precede the data, so index 2547 is data byte 2500. The sizes stay
        // right and only the checksum no longer matches.
        archive[30 + 8 + 9 + 2500] ^= 0x55; // header, name, timestamp, middle of the data
        write(zip_, archive);
    }

    // Builds the callback's answers: extractAnyway goes into flags for the damaged-file question,
    // 1 to extract and 0 to skip. It is captured by value because the function outlives this call.
    std::function<std::int32_t(TZEDCallbackInfo&)> damagedAnswer(std::uint32_t extractAnyway)
    {
        return [extractAnyway](TZEDCallbackInfo& info) {
            if (info.messageCode == QVN_MSG_DAMAGED)
                info.flags = extractAnyway;
            if (info.messageCode == QVN_MSG_OVERWRITE)
                info.value = 1;
            return QVN_CALLBACK_GO_ON;
        };
    }
};

TEST_F(Damaged, SkippingADamagedFileLeavesTheOneOnDiskAlone)
{
    makeCorrupted();
    write(out_ + "\\data.bin", "mine");
    ScriptedCallback cb;
    cb.answer = damagedAnswer(0);
    EXPECT_EQ(extractAll(cb), 0);
    ASSERT_EQ(cb.of(QVN_MSG_DAMAGED).size(), 1u);
    EXPECT_EQ(cb.of(QVN_MSG_DAMAGED)[0].text, "data.bin");
    EXPECT_TRUE(cb.of(QVN_MSG_OVERWRITE).empty()) << "asked before anything is replaced";
    EXPECT_EQ(cb.skips(), Lines{"data.bin:5"});
    EXPECT_EQ(read(out_ + "\\data.bin"), "mine");
    // A second name here would be a temporary file left behind by the skipped extraction.
    EXPECT_EQ(folderNames(out_), Lines{"data.bin"});
}

TEST_F(Damaged, ExtractAnywayWritesTheDamagedData)
{
    makeCorrupted();
    ScriptedCallback cb;
    cb.answer = damagedAnswer(1);
    // A damaged file that is written on request counts as extracted.
    EXPECT_EQ(extractAll(cb), 1);
    std::string expected = sampleNoise(5000, 1);
    expected[2500] ^= 0x55;
    EXPECT_EQ(read(out_ + "\\data.bin"), expected);
}

// The uncompressed size is at offset 22 of the local header and 24 of the central one. Both are
// patched to 1000, so the headers agree and only the inflated data gives the entry away.
TEST_F(Damaged, AnEntryInflatingBeyondItsSizeIsDamaged)
{
    // A megabyte of zeros that claims to be 1000 bytes long.
    ASSERT_EQ(python("import zipfile, struct\n"
                     "p = '" + peer(zip_) + "'\n"
                     "with zipfile.ZipFile(p, 'w', zipfile.ZIP_DEFLATED) as z: z.writestr('bomb.txt', b'0' * 1000000)\n"
                     "d = bytearray(open(p, 'rb').read())\n"
                     "struct.pack_into('<I', d, 22, 1000)\n"
                     "c = d.find(b'PK\\x01\\x02')\n"
                     "struct.pack_into('<I', d, c + 24, 1000)\n"
                     "open(p, 'wb').write(d)\n"),
              0);
    ScriptedCallback cb;
    cb.answer = damagedAnswer(1);
    EXPECT_EQ(extractAll(cb), 1);
    ASSERT_EQ(cb.of(QVN_MSG_DAMAGED).size(), 1u);
    // Even with the answer to extract anyway, output must stop at the claimed size instead of
    // running on to 1,000,000 bytes.
    EXPECT_LE(read(out_ + "\\bomb.txt").size(), 1000u);
}

// The flags are at offset 6 of the local header and 8 of the central one, where 1 means encrypted.
// Twelve bytes further on, at 18 and 20, come the compressed and the uncompressed size.
TEST_F(Damaged, AnEncryptedEntryTooShortForItsHeaderIsSkippedWithoutTheQuestion)
{
    // a.txt marked as encrypted, its data cut to 5 bytes: too short for the
    // 12-byte encryption header, so nothing of it can be written.
    ASSERT_NO_FATAL_FAILURE(writePatchedArchive("for h, f in ((0, 6), (c, 8)):\n"
                                                "    struct.pack_into('<H', d, h + f, 1)\n"
                                                "    struct.pack_into('<II', d, h + f + 12, 5, 5)\n"));
    ScriptedCallback cb;
    cb.answer = damagedAnswer(1);
    // The 1 is b.txt, which is not encrypted and comes out although a password is given.
    EXPECT_EQ(extractAll(cb, "secret"), 1);
    EXPECT_TRUE(cb.of(QVN_MSG_DAMAGED).empty()) << "no question when there is nothing to extract";
    EXPECT_EQ(cb.skips(), Lines{"a.txt:5"});
    EXPECT_EQ(folderNames(out_), Lines{"b.txt"});
}

TEST_F(Damaged, NoArchiveAtAllFailsTheRun)
{
    // From nothing at all to 70000 bytes, which is more than the 65,557 (22 + 65,535) at the end
    // of a file where an archive's end record can begin.
    const std::string contents[] = {"", "PK", std::string(100, 'x'), sampleNoise(70000, 3)};
    for (const auto& content : contents) {
        write(zip_, content);
        ScriptedCallback cb;
        EXPECT_EQ(extractAll(cb), QVN_RUN_FAILED);
        ASSERT_EQ(cb.codes(), std::vector<std::uint32_t>{QVN_MSG_RUN_FAILED});
        EXPECT_NE(cb.messages[0].text.find("not a ZIP archive"), std::string::npos) << cb.messages[0].text;
        EXPECT_TRUE(folderNames(out_).empty());
    }
}

} // namespace
} // namespace qvn::test
