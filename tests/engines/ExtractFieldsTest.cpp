// What each field of the extract block does, and the overwrite questions.
#include <gtest/gtest.h>

#include <filesystem>
#include <utime.h>

#include "EngineFixture.h"

namespace qvn::test {
namespace {

using Lines = std::vector<std::string>;

class ExtractFields : public EngineTest {
protected:
    void SetUp() override
    {
        write(src_ + "a.txt", "archived a");
        write(src_ + "sub\\b.txt", "archived b");
        write(src_ + "sub\\c.bin", "archived c");
        ScriptedCallback cb;
        ASSERT_EQ(addAll(cb), 4);
    }

    void onDisk(const std::string& name, const std::string& content, time_t when)
    {
        write(out_ + "\\" + name, content);
        struct utimbuf times{when, when};
        ASSERT_EQ(::utime(host(out_ + "\\" + name).c_str(), &times), 0);
    }
};

TEST_F(ExtractFields, FoldersRecreatedOrEverythingInTheDestination)
{
    ScriptedCallback flat;
    UnzBlock block(flat, zip_, out_);
    block.params.recreateFolders = 0;
    EXPECT_EQ(block.run(), 3);
    EXPECT_EQ(folderNames(out_), (Lines{"a.txt", "b.txt", "c.bin"}));
}

TEST_F(ExtractFields, MembersByNameAndWildcard)
{
    ScriptedCallback cb;
    UnzBlock block(cb, zip_, out_);
    block.member("*.TXT").member("sub\\c.bin").member("nothing.*");
    EXPECT_EQ(block.run(), 3);
    EXPECT_EQ(cb.skips(), Lines{"nothing.*:1"});
    EXPECT_EQ(read(out_ + "\\sub\\c.bin"), "archived c");
}

TEST_F(ExtractFields, NeverOverwriteKeepsExistingFilesWithoutAQuestion)
{
    onDisk("a.txt", "mine", 1'000'000'000);
    ScriptedCallback cb;
    UnzBlock block(cb, zip_, out_);
    block.params.neverOverwrite = -1;
    EXPECT_EQ(block.run(), 3);
    EXPECT_EQ(cb.skips(), Lines{"a.txt:3"});
    EXPECT_TRUE(cb.of(QVN_MSG_OVERWRITE).empty());
    EXPECT_EQ(read(out_ + "\\a.txt"), "mine");
}

TEST_F(ExtractFields, FreshenOnlyReplacesFilesOnDisk)
{
    onDisk("a.txt", "mine", 1'000'000'000);
    ScriptedCallback cb;
    UnzBlock block(cb, zip_, out_);
    block.params.freshen = -1;
    EXPECT_EQ(block.run(), 1);
    EXPECT_EQ(cb.skips(), (Lines{"sub/b.txt:2", "sub/c.bin:2"}));
    EXPECT_EQ(read(out_ + "\\a.txt"), "archived a");
}

TEST_F(ExtractFields, OverwriteQuestionTellsTheAgeAndIsObeyed)
{
    onDisk("a.txt", "older", 1'000'000'000);
    onDisk("sub\\b.txt", "newer", 2'000'000'000);
    ScriptedCallback cb;
    cb.answer = [](TZEDCallbackInfo& info) {
        if (info.messageCode == QVN_MSG_OVERWRITE)
            info.value = (info.flags & 1) ? 1 : 0; // replace only older files
        return QVN_CALLBACK_GO_ON;
    };
    UnzBlock block(cb, zip_, out_);
    EXPECT_EQ(block.run(), 3);
    auto questions = cb.of(QVN_MSG_OVERWRITE);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].text, "a.txt");
    EXPECT_EQ(questions[0].flags, 1u);
    EXPECT_EQ(questions[1].text, "sub/b.txt");
    EXPECT_EQ(questions[1].flags, 0u);
    EXPECT_EQ(read(out_ + "\\a.txt"), "archived a");
    EXPECT_EQ(read(out_ + "\\sub\\b.txt"), "newer");
    EXPECT_EQ(cb.skips(), Lines{"sub/b.txt:3"});
    EXPECT_EQ(folderNames(out_ + "\\sub"), (Lines{"b.txt", "c.bin"})) << "no temporary file left";
}

TEST_F(ExtractFields, AStopKeepsWhatIsInPlaceAndLeavesNoTemporaryFile)
{
    ScriptedCallback cb;
    cb.answer = stopAt(QVN_MSG_BEGIN_FILE, 3);
    UnzBlock block(cb, zip_, out_);
    EXPECT_EQ(block.run(), 2);
    EXPECT_EQ(treeOf(host(out_)).size(), 2u); // a.txt and sub/
    EXPECT_EQ(cb.codes().back(), QVN_MSG_BEGIN_FILE);
}

} // namespace
} // namespace qvn::test
