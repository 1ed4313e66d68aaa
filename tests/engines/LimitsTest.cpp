// Sizes of 2 GiB and more are refused, never wrapped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "EngineFixture.h"

namespace qvn::test {
namespace {

using Lines = std::vector<std::string>;

class Limits : public EngineTest {};

TEST_F(Limits, AFileOf2GiBIsNotAdded)
{
    write(src_ + "small.txt", "small");
    write(src_ + "huge.bin", "");
    ASSERT_EQ(::truncate(host(src_ + "huge.bin").c_str(), 0x80000000LL), 0); // sparse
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
                     "p = '" + host(zip_) + "'\n"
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

} // namespace
} // namespace qvn::test
