// Blocks the engines refuse, and runs without a callback.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "platform/FileSystem.h"

namespace qvn::test {
namespace {

class Blocks : public EngineTest {
protected:
    void SetUp() override { write(src_ + "a.txt", "a"); }
};

TEST_F(Blocks, AWrongVersionOrCheckIsRefusedWithAFailureReport)
{
    // The first two pairs each miss 160 and 7 in a single value, so an engine that compared only
    // the version or only the check would let one of them through.
    const std::pair<std::int32_t, std::int32_t> bad[] = {{159, 7}, {160, 6}, {0, 0}};
    for (auto [version, check] : bad) {
        ScriptedCallback add;
        ZipBlock zip(add, zip_);
        zip.spec("*.*", src_);
        zip.params.version = version;
        zip.params.check = check;
        EXPECT_EQ(zip.run(), QVN_RUN_FAILED) << "a failure a caller sees without message 12";
        ASSERT_EQ(add.codes(), std::vector<std::uint32_t>{QVN_MSG_RUN_FAILED});
        EXPECT_NE(add.messages[0].text.find("the parameter block has version"), std::string::npos);
        // The refusal has to come before the archive is created, so no empty file may remain.
        EXPECT_FALSE(exists(zip_));

        ScriptedCallback extract;
        UnzBlock unz(extract, zip_, out_);
        unz.params.version = version;
        unz.params.check = check;
        EXPECT_EQ(unz.run(), QVN_RUN_FAILED);
        EXPECT_EQ(extract.codes(), std::vector<std::uint32_t>{QVN_MSG_RUN_FAILED});
    }
}

TEST_F(Blocks, RunsWithoutACallback)
{
    ScriptedCallback unused;
    ZipBlock zip(unused, zip_);
    // The constructor wants a callback, so the pointer is cleared afterwards; the engine then has
    // nobody to report to or ask, and must still finish and return its count.
    zip.params.callback = nullptr;
    zip.spec("*.*", src_);
    EXPECT_EQ(zip.run(), 1);
    UnzBlock unz(unused, zip_, out_);
    unz.params.callback = nullptr;
    EXPECT_EQ(unz.run(), 1);
    EXPECT_EQ(read(out_ + "\\a.txt"), "a");
}

TEST_F(Blocks, RelativeTextsAreTakenFromTheCurrentDirectory)
{
    ASSERT_TRUE(platform::setCurrentDir("C:\\src"));
    ScriptedCallback add;
    // Seen from C:\src this is C:\zip\a.zip, the path in zip_, which is why the listing below can
    // use the absolute name. The spec is given without a folder, so a.txt too is looked up in the
    // current directory.
    ZipBlock zip(add, "..\\zip\\a.zip");
    zip.spec("a.txt");
    EXPECT_EQ(zip.run(), 1);
    EXPECT_EQ(listing(zip_), (std::vector<std::string>{"a.txt 0", "comment:"}));
}

} // namespace
} // namespace qvn::test
