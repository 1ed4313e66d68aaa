// What each field of the add block does to the archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <utime.h>

#include "EngineFixture.h"

namespace qvn::test {
namespace {

using Lines = std::vector<std::string>;

// Gives each test a small source tree in which every item stands for one choice the engine makes:
// text that shrinks, noise that does not, a file in a subfolder, a dot file that counts as hidden,
// and a folder with nothing in it.
class AddFields : public EngineTest {
protected:
    void SetUp() override
    {
        write(src_ + "a.txt", sampleText(4000, 1));
        write(src_ + "noise.bin", sampleNoise(4000, 2));
        write(src_ + "sub\\b.txt", "bee");
        write(src_ + ".hidden", "h");
        std::filesystem::create_directories(host(src_ + "emptydir"));
    }

    // Sets access and modification time alike, in seconds since 1970. A failed ASSERT here only
    // leaves this helper; the calling test goes on.
    void age(const std::string& pathText, time_t when)
    {
        struct utimbuf times{when, when};
        ASSERT_EQ(::utime(host(pathText).c_str(), &times), 0);
    }
};

TEST_F(AddFields, DefaultsStoreFoldersAndCompressWhatShrinks)
{
    ScriptedCallback cb;
    ZipBlock block(cb, zip_);
    block.params.comment = "the comment";
    block.spec("*.*", src_);
    // Two folders and three files make 5; .hidden is left out. In the listing, 8 after a name
    // means deflated and 0 stored, so the noise and the three bytes of b.txt went in as they are.
    EXPECT_EQ(block.run(), 5);
    EXPECT_EQ(listing(zip_), (Lines{"a.txt 8", "noise.bin 0", "emptydir/ 0", "sub/ 0", "sub/b.txt 0",
                                    "comment:the comment"}));
}

TEST_F(AddFields, FlagsChangeWhatIsStored)
{
    // Each case changes one parameter of a fresh block through set, so a difference from the
    // default listing comes from that field alone.
    struct Case {
        const char* name;
        std::function<void(TZipExecParams&)> set;
        Lines expected;
    };
    const Case cases[] = {
        {"no folder entries", [](TZipExecParams& p) { p.noFolderEntries = -1; },
         {"a.txt 8", "noise.bin 0", "sub/b.txt 0", "comment:"}},
        {"hidden files", [](TZipExecParams& p) { p.includeHidden = -1; },
         {".hidden 0", "a.txt 8", "noise.bin 0", "emptydir/ 0", "sub/ 0", "sub/b.txt 0", "comment:"}},
        {"names without folders", [](TZipExecParams& p) { p.junkFolderNames = -1; },
         {"a.txt 8", "noise.bin 0", "b.txt 0", "comment:"}},
        {"level 0 stores", [](TZipExecParams& p) { p.level = 0; },
         {"a.txt 0", "noise.bin 0", "emptydir/ 0", "sub/ 0", "sub/b.txt 0", "comment:"}},
    };
    for (const auto& c : cases) {
        // An add grows an archive that is already there, so without this the entries of the
        // previous case would show up in the next listing.
        std::filesystem::remove(host(zip_));
        ScriptedCallback cb;
        ZipBlock block(cb, zip_);
        c.set(block.params);
        block.spec("*.*", src_);
        block.run();
        EXPECT_EQ(listing(zip_), c.expected) << c.name;
    }
}

TEST_F(AddFields, WithoutRecursionOnlyTheSpecsFolder)
{
    ScriptedCallback cb;
    ZipBlock block(cb, zip_);
    // With recursion off, *.txt does not reach into sub. The second spec names that folder itself,
    // and its entry keeps the sub/ prefix without a folder entry being added.
    block.spec("*.txt", src_, false);
    block.spec("sub\\*.txt", src_, false);
    EXPECT_EQ(block.run(), 2);
    EXPECT_EQ(listing(zip_), (Lines{"a.txt 8", "sub/b.txt 0", "comment:"}));
}

TEST_F(AddFields, AbsoluteSpecsAndFolderSpecs)
{
    ScriptedCallback cb;
    ZipBlock block(cb, zip_);
    // An absolute spec overrides the folder given with it, and its entry name is the path without
    // the drive. The spec "sub" matches a folder and brings in its contents too, hence 3 entries
    // in all.
    block.spec("C:\\src\\a.txt", "C:\\other\\");
    block.spec("sub", src_);
    EXPECT_EQ(block.run(), 3);
    EXPECT_EQ(listing(zip_), (Lines{"src/a.txt 8", "sub/ 0", "sub/b.txt 0", "comment:"}));
}

TEST_F(AddFields, NothingMatchedIsASkipNoticeAndNoArchive)
{
    ScriptedCallback cb;
    ZipBlock block(cb, zip_);
    block.spec("*.none", src_);
    block.spec("C:\\missing\\*.*");
    EXPECT_EQ(block.run(), 0);
    // A pattern without a match and a folder that does not exist get the same skip reason, 1,
    // under the text of the spec as it was given. The run still returns 0 and not a failure.
    EXPECT_EQ(cb.skips(), (Lines{"*.none:1", "C:\\missing\\*.*:1"}));
    EXPECT_FALSE(exists(zip_));
}

TEST_F(AddFields, GrowKeepsEntriesCommentAndDataAhead)
{
    // An archive behind a stub, with a comment, as a self-extractor has it.
    ASSERT_EQ(python("import io, zipfile\n"
                     "archive = io.BytesIO()\n"
                     "with zipfile.ZipFile(archive, 'w') as z:\n"
                     "    z.writestr('old.txt', 'old' * 100)\n"
                     "    z.comment = b'kept comment'\n"
                     "open('" + peer(zip_) + "', 'wb').write(b'STUB' * 64 + archive.getvalue())\n"),
              0);
    ScriptedCallback cb;
    ZipBlock block(cb, zip_);
    block.spec("a.txt", src_);
    EXPECT_EQ(block.run(), 1);
    // Python stores by default, hence the 0 for old.txt. The old comment survives because the
    // block sets none of its own.
    EXPECT_EQ(listing(zip_), (Lines{"old.txt 0", "a.txt 8", "comment:kept comment"}));
    EXPECT_EQ(read(zip_).substr(0, 8), "STUBSTUB");
    std::string output;
    // unzip also returns nonzero for a mere warning, so the grown archive has to be consistent
    // with the 256 bytes of stub ahead of it.
    EXPECT_EQ(shell("unzip -tq '" + peer(zip_) + "'", &output), 0) << output;

    ScriptedCallback fresh;
    ZipBlock replace(fresh, zip_);
    // With grow off, the run starts a new archive: neither the old entries nor the kept comment
    // carry over.
    replace.params.grow = 0;
    replace.spec("sub\\b.txt", src_);
    EXPECT_EQ(replace.run(), 1);
    EXPECT_EQ(listing(zip_), (Lines{"sub/b.txt 0", "comment:"}));
}

TEST_F(AddFields, UpdateFreshenAndReplace)
{
    write(src_ + "new.txt", "new");
    age(src_ + "a.txt", 1'000'000'000);
    age(src_ + "noise.bin", 1'000'000'000);
    ScriptedCallback first;
    ZipBlock block(first, zip_);
    block.spec("a.txt", src_).spec("noise.bin", src_);
    ASSERT_EQ(block.run(), 2);
    // Now a.txt is as old as its entry, noise.bin is newer than its entry and new.txt has none.
    // Update therefore takes the last two, freshen only noise.bin, and replace all three; reason 3
    // marks a file that is not newer, reason 2 one without an entry.
    age(src_ + "noise.bin", 1'100'000'000); // newer than its entry

    struct Case {
        const char* name;
        bool update;
        bool freshen;
        int added;
        Lines skips;
    };
    const Case cases[] = {
        {"update", true, false, 2, {"a.txt:3"}},
        {"freshen", false, true, 1, {"a.txt:3", "new.txt:2"}},
        {"replace", false, false, 3, {}},
    };
    // Each run rewrites the archive, so every case starts again from these bytes. Otherwise
    // noise.bin would already be up to date after the first case.
    std::string before = read(zip_);
    for (const auto& c : cases) {
        write(zip_, before);
        ScriptedCallback cb;
        ZipBlock again(cb, zip_);
        again.params.update = c.update ? -1 : 0;
        again.params.freshen = c.freshen ? -1 : 0;
        again.spec("a.txt", src_).spec("noise.bin", src_).spec("new.txt", src_);
        EXPECT_EQ(again.run(), c.added) << c.name;
        EXPECT_EQ(cb.skips(), c.skips) << c.name;
    }
}

TEST_F(AddFields, LatestTimeStampsTheArchive)
{
    age(src_ + "a.txt", 1'200'000'000);
    age(src_ + "sub\\b.txt", 1'300'000'000);
    ScriptedCallback cb;
    ZipBlock block(cb, zip_);
    block.params.latestTime = -1;
    block.spec("*.txt", src_, true);
    // Leaves just the two files to be added, so the later of their times, that of sub\b.txt, is
    // the one expected on the archive.
    block.params.noFolderEntries = -1;
    ASSERT_EQ(block.run(), 2);
    struct stat st{};
    ASSERT_EQ(::stat(host(zip_).c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1'300'000'000);
}

} // namespace
} // namespace qvn::test
