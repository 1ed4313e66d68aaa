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

// ZIP64 records are read where their values fit; beyond 2 GiB - 1 the
// archive is refused, by the extract and by an add into it.
TEST_F(Limits, Zip64ValuesBeyond2GiBRefuseTheArchive)
{
    const struct {
        const char* kind;
        const char* patch; // on d, the archive; c, its first central header; e, its ZIP64 end record
    } cases[] = {
        {"an entry's size", "struct.pack_into('<Q', d, c + 46 + 5 + 4, 3 << 30)\n"},
        {"the entry count", "struct.pack_into('<QQ', d, e + 24, 3 << 30, 3 << 30)\n"
                            "struct.pack_into('<HH', d, len(d) - 14, 0xFFFF, 0xFFFF)\n"},
        {"the directory's offset", "struct.pack_into('<Q', d, e + 48, 5 << 30)\n"
                                   "struct.pack_into('<I', d, len(d) - 6, 0xFFFFFFFF)\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.kind);
        std::filesystem::remove(host(zip_));
        ASSERT_EQ(python("import zipfile, struct\n"
                         "p = '" + peer(zip_) + "'\n"
                         "z = zipfile.ZipFile(p, 'w')\n"
                         "z.writestr('a.txt', 'A' * 3000)\n"
                         "z.writestr('b.txt', 'B' * 3000)\n"
                         "zipfile.ZIP64_LIMIT = zipfile.ZIP_FILECOUNT_LIMIT = 0\n"
                         "z.close()\n"
                         "d = bytearray(open(p, 'rb').read())\n"
                         "c = d.find(b'PK\\x01\\x02')\n"
                         "e = d.find(b'PK\\x06\\x06')\n" +
                         test.patch + "open(p, 'wb').write(d)\n"),
                  0);
        expectRefusedByBothEngines("larger than 2 GiB");
    }
}

} // namespace
} // namespace qvn::test
