// Sizes of 2 GiB and more are refused, never wrapped.
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineFixture.h"

namespace qvn::test {
namespace {

using Lines = std::vector<std::string>;

class Limits : public EngineTest {};

TEST_F(Limits, AFileOf2GiBIsNotAdded)
{
    write(src_ + "small.txt", "small");
    write(src_ + "huge.bin", "");
    std::filesystem::resize_file(host(src_ + "huge.bin"), 0x80000000LL); // sparse
    ScriptedCallback cb;
    ZipBlock block(cb, zip_);
    block.spec("*.*", src_);
    EXPECT_EQ(block.run(), 1);
    EXPECT_EQ(cb.skips(), Lines{"huge.bin:6"});
    EXPECT_EQ(cb.messages[1].value, 5) << "the batch size counts what is added";
}

TEST_F(Limits, AnEntryDeclaring2GiBIsNotExtracted)
{
    ASSERT_EQ(python("import zipfile, struct\n"
                     "p = '" + peer(zip_) + "'\n"
                     "with zipfile.ZipFile(p, 'w') as z:\n"
                     "    z.writestr('big.txt', 'x')\n"
                     "    z.writestr('ok.txt', 'ok')\n"
                     "d = bytearray(open(p, 'rb').read())\n"
                     "c = d.find(b'PK\\x01\\x02')\n"
                     "struct.pack_into('<I', d, c + 24, 0x80000000)\n"
                     "open(p, 'wb').write(d)\n"),
              0);
    ScriptedCallback cb;
    EXPECT_EQ(extractAll(cb), 1);
    EXPECT_EQ(cb.skips(), Lines{"big.txt:6"});
    EXPECT_EQ(folderNames(out_), Lines{"ok.txt"});
}

// Regression: files that fit one by one but not together were refused as
// "over 2 GiB": the notice says that the run would pass 2 GiB with them.
TEST_F(Limits, FilesThatWouldTakeTheRunPast2GiBAreNamedAsSuch)
{
    for (const char* name : {"first.bin", "second.bin"}) {
        write(src_ + name, "");
        std::filesystem::resize_file(host(src_ + name), 1100LL << 20); // sparse
    }
    ScriptedCallback add;
    add.answer = stopAt(QVN_MSG_BEGIN_FILE); // nothing need be read
    ZipBlock block(add, zip_);
    block.spec("*.bin", src_);
    EXPECT_EQ(block.run(), 0);
    ASSERT_EQ(add.skips(), Lines{"second.bin:6"});
    EXPECT_EQ(add.of(QVN_MSG_SKIPPED)[0].value >> 8, QVN_UNSUPPORTED_ARCHIVE_LIMIT);

    ASSERT_EQ(python("import zipfile, struct\n"
                     "p = '" + peer(zip_) + "'\n"
                     "with zipfile.ZipFile(p, 'w') as z:\n"
                     "    z.writestr('first.txt', 'x')\n"
                     "    z.writestr('second.txt', 'y')\n"
                     "d = bytearray(open(p, 'rb').read())\n"
                     "c = d.find(b'PK\\x01\\x02')\n"
                     "while c >= 0:\n"
                     "    struct.pack_into('<I', d, c + 24, 1100 << 20)\n"
                     "    c = d.find(b'PK\\x01\\x02', c + 1)\n"
                     "open(p, 'wb').write(d)\n"),
              0);
    ScriptedCallback extract;
    extract.answer = stopAt(QVN_MSG_BEGIN_FILE);
    extractAll(extract);
    ASSERT_EQ(extract.skips(), Lines{"second.txt:6"});
    EXPECT_EQ(extract.of(QVN_MSG_SKIPPED)[0].value >> 8, QVN_UNSUPPORTED_RUN_LIMIT);
}

// Regression: an archive holding one entry over 2 GiB was refused as a
// whole. The extract leaves that entry out by name and extracts the others;
// an add into it is refused, the archive left as it is.
TEST_F(Limits, AnEntryOver2GiBIsLeftOutByName)
{
    writePatchedArchive("struct.pack_into('<Q', d, c + 46 + 5 + 4, 3 << 30)\n", // a.txt's size
                        Records::Zip64);
    ScriptedCallback extract;
    EXPECT_EQ(extractAll(extract), 1);
    ASSERT_EQ(extract.skips(), Lines{"a.txt:6"});
    EXPECT_EQ(extract.of(QVN_MSG_SKIPPED)[0].value >> 8, QVN_UNSUPPORTED_SIZE);
    EXPECT_EQ(folderNames(out_), Lines{"b.txt"});

    write(src_ + "new.txt", "new");
    const std::string before = read(zip_);
    ScriptedCallback add;
    EXPECT_EQ(addAll(add), QVN_RUN_FAILED);
    EXPECT_NE(add.messages.back().text.find("holds an entry larger than 2 GiB"), std::string::npos)
        << add.messages.back().text;
    EXPECT_TRUE(read(zip_) == before);
}

// ZIP64 records are read where their values fit; an entry count or an offset
// beyond 2 GiB - 1 refuses the archive, by the extract and by an add into it.
TEST_F(Limits, Zip64ValuesBeyond2GiBRefuseTheArchive)
{
    const struct {
        const char* kind;
        const char* patch;
    } cases[] = {
        {"the entry count", "struct.pack_into('<QQ', d, e + 24, 3 << 30, 3 << 30)\n"
                            "struct.pack_into('<HH', d, len(d) - 14, 0xFFFF, 0xFFFF)\n"},
        {"the directory's offset", "struct.pack_into('<Q', d, e + 48, 5 << 30)\n"
                                   "struct.pack_into('<I', d, len(d) - 6, 0xFFFFFFFF)\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.kind);
        writePatchedArchive(test.patch, Records::Zip64);
        expectRefusedByBothEngines("larger than 2 GiB");
    }
}

} // namespace
} // namespace qvn::test
