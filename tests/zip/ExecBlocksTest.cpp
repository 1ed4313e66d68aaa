/*
 * Checks how the settings of a TZip turn into the parameter blocks handed to the engines. Each
 * test changes fields of the fixture's zip, builds a ZipRunBlock or UnzRunBlock from the shared
 * run, and reads the result through params() and specs(); no engine is started. Settings are
 * assigned before the block is built. Building an add block can also reach outside it: it may
 * rewrite zip.FileSpecs and change the current directory.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/FileSystem.h"
#include "support/ScriptedUi.h"
#include "support/TempDrive.h"
#include "zip/EngineCallback.h"
#include "zip/EngineRun.h"
#include "zip/ExecBlocks.h"
#include "zip/TZip.h"

namespace qvn::zip {
namespace {

class ExecBlocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        zip.ZipFileName = "C:\\a.zip";
        zip.FileSpecs = {"*.*"};
    }
    // Declaration order matters, because members are initialized in that order: c needs drive, zip
    // needs ui, and run needs zip.
    test::TempDrive drive;
    std::string c = drive.mapDrive('C');
    test::ScriptedUi ui;
    TZip zip{ui};
    EngineRun run{zip}; // the blocks' caller
};

TEST_F(ExecBlocks, AddOptionBitsToBlockFlags)
{
    // A flag that is on is expected as -1, one that is off as 0; the unsigned 16-bit recurse field
    // shows the same all-ones value as 0xFFFF. Options 12 is 8 + 4: bit 2 gives recurse 0xFFFF,
    // while noFolderEntries stays -1 because bit 4 is clear. Options 3 sets bits 0 and 1 together,
    // and bit 1 wins: update is -1, freshen 0.
    const struct {
        std::uint8_t options;
        std::int32_t freshen100, update96, junk72;
        std::uint16_t recurse76;
        std::int32_t noFolders44, hidden32, latest84;
    } cases[] = {
        {2, 0, -1, -1, 0, -1, 0, 0},          // the default
        {20, 0, 0, 0, 0xFFFF, 0, 0, 0},       // bits 2 and 4
        {1, -1, 0, -1, 0, -1, 0, 0},          //
        {3, 0, -1, -1, 0, -1, 0, 0},          //
        {8, 0, 0, 0, 0, -1, 0, 0},            // bit 3 alone also keeps folder names
        {12, 0, 0, 0, 0xFFFF, -1, 0, 0},      //
        {64, 0, 0, -1, 0, -1, -1, 0},         //
        {128, 0, 0, -1, 0, -1, 0, -1},        //
        {32, 0, 0, -1, 0, -1, 0, 0},          // bit 5 does nothing
    };
    for (const auto& test : cases) {
        // Without the cast the 8-bit value would be printed as a character instead of a number.
        SCOPED_TRACE(static_cast<int>(test.options));
        zip.AddOptions = test.options;
        ZipRunBlock block(run);
        const TZipExecParams& p = block.params();
        EXPECT_EQ(p.freshen, test.freshen100);
        EXPECT_EQ(p.update, test.update96);
        EXPECT_EQ(p.junkFolderNames, test.junk72);
        EXPECT_EQ(p.recurse, test.recurse76);
        EXPECT_EQ(block.specs()[0].recurse, test.recurse76);
        EXPECT_EQ(p.noFolderEntries, test.noFolders44);
        EXPECT_EQ(p.includeHidden, test.hidden32);
        EXPECT_EQ(p.latestTime, test.latest84);
        EXPECT_EQ(p.caller, &run);
        EXPECT_EQ(p.version, 160);
        EXPECT_EQ(p.callback, &EngineCallback);
        EXPECT_EQ(p.quiet, -1);
        EXPECT_EQ(p.level, 9);
        EXPECT_EQ(p.grow, -1);
        EXPECT_EQ(p.check, 7);
    }
}

TEST_F(ExecBlocks, SettingsBeyondTheOptionBits)
{
    // Zero is a level of its own and must not be replaced by the default of 9.
    zip.AddLevel = 0;
    EXPECT_EQ(ZipRunBlock(run).params().level, 0);
    EXPECT_EQ(UnzRunBlock(run, "C:\\out\\").params().testOnly, 0);
    zip.ExtractTestOnly = true;
    EXPECT_EQ(UnzRunBlock(run, "C:\\out\\").params().testOnly, -1);
}

TEST_F(ExecBlocks, AddTextsAndEntries)
{
    zip.TempDir = "C:\\tmp\\";
    zip.FileSpecs = {"a.txt", "sub\\*.doc"};
    zip.AddBaseDir = "C:\\data";
    {
        ZipRunBlock block(run);
        const TZipExecParams& p = block.params();
        EXPECT_STREQ(p.zipFileName, "C:\\a.zip");
        EXPECT_STREQ(p.tempDir, "C:\\tmp\\");
        EXPECT_EQ(p.comment, nullptr);
        EXPECT_EQ(p.password, nullptr);
        EXPECT_EQ(p.encrypt, 0);
        EXPECT_EQ(p.specCount, 2);
        // The entries lie in the block's own list, so p.specs is valid only as long as the block
        // lives.
        ASSERT_EQ(p.specs, block.specs().data());
        EXPECT_STREQ(p.specs[0].fileSpec, "a.txt");
        EXPECT_STREQ(p.specs[1].fileSpec, "sub\\*.doc");
        // The separator missing from AddBaseDir is appended.
        EXPECT_STREQ(p.specs[1].baseDir, "C:\\data\\");
        EXPECT_EQ(p.specs[1].password, nullptr);
    }

    zip.SetPassword("pw");
    zip.EOCH.Comment = "note";
    zip.AddBaseDir.clear();
    ZipRunBlock block(run);
    const TZipExecParams& p = block.params();
    EXPECT_STREQ(p.password, "pw");
    EXPECT_EQ(p.encrypt, -1);
    EXPECT_STREQ(p.comment, "note");
    // Compares pointers, not text: the entry refers to the same password string as the block.
    EXPECT_EQ(p.specs[0].password, p.password);
    EXPECT_EQ(p.specs[0].encrypt, -1);
    // A cleared base folder is passed as an empty string, whereas a password or comment that is
    // not set is passed as null.
    ASSERT_NE(p.specs[0].baseDir, nullptr);
    EXPECT_STREQ(p.specs[0].baseDir, "");
}

TEST_F(ExecBlocks, Bit3MakesSpecificationsAbsolute)
{
    zip.AddOptions = 8;
    zip.AddBaseDir = "C:\\data";
    zip.FileSpecs = {"a.txt", "\\x\\y.txt", "D:\\y.txt", "c:"};
    ZipRunBlock block(run);
    // Only a.txt and c: get the base folder. A leading backslash or a drive followed by a
    // backslash counts as absolute already, but a bare c: does not, so it becomes C:\data\c:.
    const std::vector<std::string> expected = {"C:\\data\\a.txt", "\\x\\y.txt", "D:\\y.txt", "C:\\data\\c:"};
    // The absolute names are written back to the component as well, not just into the block.
    EXPECT_EQ(zip.FileSpecs, expected);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(block.specs()[i].fileSpec, expected[i]);
}

TEST_F(ExecBlocks, AddBaseDirBecomesTheCurrentDirectoryWhenItExists)
{
    // Writing a file is what makes the folder C:\data exist; its content does not matter.
    test::TempDrive::writeFile(c + "/data/x", "");
    zip.AddBaseDir = "C:\\data";
    { ZipRunBlock block(run); }
    // The block is already destroyed here, so the change of directory outlasts it.
    EXPECT_EQ(platform::getCurrentDir(), "C:\\data");

    zip.AddBaseDir = "C:\\missing";
    ZipRunBlock block(run);
    // A base folder that does not exist leaves the current directory alone and raises no error,
    // yet it is still passed on in the entries.
    EXPECT_EQ(platform::getCurrentDir(), "C:\\data");
    EXPECT_STREQ(block.specs()[0].baseDir, "C:\\missing\\");
}

TEST_F(ExecBlocks, ExtractOptionBitsToBlockFlags)
{
    // The three low bits choose one way to treat existing files, and asking is the choice when
    // none of them is set, as with 0 and 8. Options 6 is 4 + 2: bit 1 is the lowest, so freshen is
    // -1 and neverOverwrite stays 0. Bit 4 is independent of them: 17 sets recreateFolders beside
    // update.
    const struct {
        std::uint8_t options;
        std::int32_t update48, freshen52, never28, ask60, folders56;
    } cases[] = {
        {1, -1, 0, 0, 0, 0},  // the default
        {17, -1, 0, 0, 0, -1}, //
        {0, 0, 0, 0, -1, 0},  //
        {8, 0, 0, 0, -1, 0},  //
        {9, -1, 0, 0, 0, 0},  //
        {6, 0, -1, 0, 0, 0},  //
        {4, 0, 0, -1, 0, 0},  //
        {7, -1, 0, 0, 0, 0},  // the lowest bit wins
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.options));
        zip.ExtractOptions = test.options;
        UnzRunBlock block(run, "C:\\out\\");
        const TUnzExecParams& p = block.params();
        EXPECT_EQ(p.update, test.update48);
        EXPECT_EQ(p.freshen, test.freshen52);
        EXPECT_EQ(p.neverOverwrite, test.never28);
        EXPECT_EQ(p.overwriteAsk, test.ask60);
        EXPECT_EQ(p.recreateFolders, test.folders56);
        EXPECT_EQ(p.caller, &run);
        EXPECT_EQ(p.version, 160);
        EXPECT_EQ(p.callback, &EngineCallback);
        EXPECT_EQ(p.verifyCrc, -1);
        EXPECT_EQ(p.passwordTries, 3);
        EXPECT_EQ(p.check, 7);
    }
}

TEST_F(ExecBlocks, ExtractTextsAndEntries)
{
    zip.FileSpecs.clear();
    {
        UnzRunBlock block(run, "C:\\out\\");
        const TUnzExecParams& p = block.params();
        EXPECT_EQ(p.specCount, 0);
        // With no specifications the pointer is null, not the address of an empty list.
        EXPECT_EQ(p.specs, nullptr);
        EXPECT_EQ(p.password, nullptr);
        EXPECT_STREQ(p.zipFileName, "C:\\a.zip");
        EXPECT_STREQ(p.extractDir, "C:\\out\\");
    }
    zip.FileSpecs = {"a.txt", "dir\\*"};
    zip.SetPassword("pw");
    UnzRunBlock block(run, "");
    const TUnzExecParams& p = block.params();
    EXPECT_EQ(p.specCount, 2);
    EXPECT_STREQ(p.specs[1].fileSpec, "dir\\*");
    EXPECT_STREQ(p.password, "pw");
    // An empty destination still arrives as an empty string, never as null.
    ASSERT_NE(p.extractDir, nullptr);
    EXPECT_STREQ(p.extractDir, "");
}

} // namespace
} // namespace qvn::zip
