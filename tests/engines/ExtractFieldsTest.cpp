// What each field of the extract block does, and the overwrite questions.
#include <gtest/gtest.h>

#include <filesystem>
#include <utime.h>

#include "EngineFixture.h"

namespace qvn::test {
namespace {

using Lines = std::vector<std::string>;

// Starts each test with an archive of four entries: three files and the folder sub. The engine
// counts the folder as well, which explains many of the numbers expected below. The drive is built
// anew for every test, so nothing carries over between them.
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
        // Set after the write, which would otherwise leave the current time on the file.
        struct utimbuf times{when, when};
        ASSERT_EQ(::utime(host(out_ + "\\" + name).c_str(), &times), 0);
    }
};

TEST_F(ExtractFields, FoldersRecreatedOrEverythingInTheDestination)
{
    ScriptedCallback flat;
    UnzBlock block(flat, zip_, out_);
    block.params.recreateFolders = 0;
    // Three and not four: with everything placed in one folder, the entry for sub is not counted.
    EXPECT_EQ(block.run(), 3);
    EXPECT_EQ(folderNames(out_), (Lines{"a.txt", "b.txt", "c.bin"}));
}

TEST_F(ExtractFields, MembersByNameAndWildcard)
{
    ScriptedCallback cb;
    UnzBlock block(cb, zip_, out_);
    // "*.TXT" finds a.txt and sub\b.txt, so it ignores case and reaches into folders; sub\c.bin
    // makes three. The pattern that matches nothing is reported as a skip under its own text.
    block.member("*.TXT").member("sub\\c.bin").member("nothing.*");
    EXPECT_EQ(block.run(), 3);
    EXPECT_EQ(cb.skips(), Lines{"nothing.*:1"});
    EXPECT_EQ(read(out_ + "\\sub\\c.bin"), "archived c");
}

// An older a.txt on disk: never-overwrite keeps it without a question,
// freshen asks and replaces it but extracts nothing that is not on disk.
TEST_F(ExtractFields, NeverOverwriteAndFreshen)
{
    struct Case {
        const char* name;
        bool neverOverwrite;
        bool freshen;
        int extracted;
        Lines skips;
        std::size_t questions;
        const char* aTxt; // a.txt afterwards
    };
    // The first case counts sub, b.txt and c.bin, with a.txt skipped under code 3. The second
    // counts a.txt alone; the two files missing on disk are skipped under code 2, and the folder
    // appears in neither number.
    const Case cases[] = {
        {"never overwrite", true, false, 3, {"a.txt:3"}, 0, "mine"},
        {"freshen", false, true, 1, {"sub/b.txt:2", "sub/c.bin:2"}, 1, "archived a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, b.txt and c.bin from the first case would be on disk in the second, and
        // freshen would no longer skip them as missing.
        std::filesystem::remove_all(host(out_));
        onDisk("a.txt", "mine", 1'000'000'000);
        ScriptedCallback cb;
        UnzBlock block(cb, zip_, out_);
        block.params.neverOverwrite = c.neverOverwrite ? -1 : 0;
        block.params.freshen = c.freshen ? -1 : 0;
        EXPECT_EQ(block.run(), c.extracted);
        EXPECT_EQ(cb.skips(), c.skips);
        EXPECT_EQ(cb.of(QVN_MSG_OVERWRITE).size(), c.questions);
        EXPECT_EQ(read(out_ + "\\a.txt"), c.aTxt);
    }
}

TEST_F(ExtractFields, OverwriteQuestionTellsTheAgeAndIsObeyed)
{
    // The archived files carry the time of the test run. 1,000,000,000 seconds falls in 2001 and
    // is older, 2,000,000,000 falls in 2033 and is newer.
    onDisk("a.txt", "older", 1'000'000'000);
    onDisk("sub\\b.txt", "newer", 2'000'000'000);
    ScriptedCallback cb;
    cb.answer = [](TZEDCallbackInfo& info) {
        // Bit 0 of the flags is set when the file on disk is older than the entry. Value 1
        // replaces the file, 0 keeps it.
        if (info.messageCode == QVN_MSG_OVERWRITE)
            info.value = (info.flags & 1) ? 1 : 0; // replace only older files
        return QVN_CALLBACK_GO_ON;
    };
    UnzBlock block(cb, zip_, out_);
    // a.txt, the folder and c.bin; the refused b.txt is not counted but reported as a skip with
    // code 3.
    EXPECT_EQ(block.run(), 3);
    auto questions = cb.of(QVN_MSG_OVERWRITE);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].text, "a.txt");
    EXPECT_EQ(questions[0].flags, 1u);
    // Messages name entries with forward slashes, though the tests write paths with backslashes.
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
    // A stopped run returns the number of entries finished before the stop, here a.txt and the
    // folder.
    EXPECT_EQ(block.run(), 2);
    EXPECT_EQ(treeOf(host(out_)).size(), 2u); // a.txt and sub/
    // Nothing is sent after the stop, not even a closing message.
    EXPECT_EQ(cb.codes().back(), QVN_MSG_BEGIN_FILE);
}

TEST_F(ExtractFields, AStopAtAQuestionTouchesNothing)
{
    // Every question of an extract, answered with stop.
    write(src_ + "secret.txt", "secret");
    ScriptedCallback add;
    ZipBlock block(add, "C:\\zip\\secret.zip");
    block.spec("secret.txt", src_, false, "pw");
    ASSERT_EQ(block.run(), 1);
    // Both files exist beforehand, so a stop that came too late would show as changed content.
    onDisk("a.txt", "mine", 1'000'000'000);
    onDisk("secret.txt", "mine too", 1'000'000'000);

    struct Case {
        std::uint32_t question;
        std::string archive;
    };
    const Case cases[] = {{QVN_MSG_OVERWRITE, zip_}, {QVN_MSG_PASSWORD, "C:\\zip\\secret.zip"}};
    for (const auto& c : cases) {
        ScriptedCallback cb;
        cb.answer = stopAt(c.question);
        UnzBlock unz(cb, c.archive, out_);
        EXPECT_EQ(unz.run(), 0) << c.question;
        EXPECT_EQ(cb.codes().back(), c.question);
        EXPECT_EQ(read(out_ + "\\a.txt"), "mine");
        EXPECT_EQ(read(out_ + "\\secret.txt"), "mine too");
        // The folder sub is absent as well: the stop at a.txt came before any later entry was
        // created.
        EXPECT_EQ(folderNames(out_), (Lines{"a.txt", "secret.txt"})) << "no temporary file left";
    }
}

} // namespace
} // namespace qvn::test
