/*
 * Adds a small source tree to an archive and extracts it again, with a scripted user interface
 * answering the questions. Files are prepared and checked through host paths, while TZip is given
 * the same places as paths on the mapped drive C:. Many tests build the archive with one TZip in
 * an inner block and open it with a second, so what they check has gone through the file on disk.
 * Options, folders and file specs are set on the object before each call that needs them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/FileSystem.h"
#include "support/PeerScripts.h"
#include "support/ScriptedUi.h"
#include "support/TempDrive.h"
#include "zip/TZip.h"
#include "zip/ZipFixture.h"

// Add and extract through the real engine libraries.
namespace qvn::zip {
namespace {

namespace fs = std::filesystem;
using test::TempDrive;

// Extract and Add refuse a multiple disk archive with this same text.
const std::string MultiDisk = "Cannot Add, Delete or Extract from a multiple disk Zip file...\nMerge this Zip file "
                              "onto the hard disk before retrying.";

// Every file under a host folder, by relative path, with its content.
std::map<std::string, std::string> treeOf(const std::string& folder)
{
    // The map sorts by path, so two trees compare equal whatever order the folders are listed in.
    // Empty folders leave no trace in it.
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            tree[fs::relative(entry.path(), folder).string()] = TempDrive::readFile(entry.path().string());
    return tree;
}

class Engines : public ::testing::Test {
protected:
    void SetUp() override
    {
        TempDrive::writeFile(c + "/src/a.txt", "alpha\n");
        // 200,003 bytes with a distinct tail, so a copy cut short or put together wrongly differs
        // from the source.
        TempDrive::writeFile(c + "/src/sub/b.bin", std::string(200000, 'b') + "end");
        TempDrive::writeFile(c + "/src/sub/deeper/c.txt", "gamma");
        fs::create_directories(c + "/out");
    }

    // Adds the source tree to C:\out\a.zip; the engine's count.
    std::int32_t addTree(TZip& zip, const std::string& password = {})
    {
        // The archive need not exist yet: most callers start with an empty C:\out, and the add
        // then creates it.
        zip.OpenZipFile("C:\\out\\a.zip");
        zip.SetPassword(password);
        zip.AddBaseDir = "C:\\src";
        zip.AddOptions = 2 | 4;
        zip.FileSpecs = {"*.*"};
        return zip.Add();
    }
    std::string archiveBytes() const { return TempDrive::readFile(c + "/out/a.zip"); }

    // drive must stay ahead of c, which is initialised from it. c is the host folder that stands
    // for C:.
    TempDrive drive;
    std::string c = drive.mapDrive('C');
    test::ScriptedUi ui;
};

TEST_F(Engines, AddedTreeExtractsByteForByte)
{
    std::int32_t contentsChanged = 0;
    {
        TZip zip(ui);
        zip.OnContentsChanged = [&](TZip&) { ++contentsChanged; };
        EXPECT_EQ(addTree(zip), 3);
        // The handler is set before addTree, so it sees both the open and the add.
        EXPECT_EQ(contentsChanged, 2) << "after the open and after the add";
        EXPECT_EQ(zip.FileInfos.size(), 3U);
        // A finished add clears the specs and the base folder, so the next call has to set them
        // again.
        EXPECT_TRUE(zip.FileSpecs.empty());
        EXPECT_EQ(zip.AddBaseDir, "");
        EXPECT_EQ(zip.ProgressForm(), nullptr);
        // The add leaves the current folder of the process at its base folder; Extract does the
        // same with its own, as checked below.
        EXPECT_EQ(platform::getCurrentDir(), "C:\\src");
    }
    EXPECT_EQ(ui.progressLog().front(), "create");
    EXPECT_EQ(ui.progressLog().back(), "free");

    fs::create_directories(c + "/dest");
    TZip zip(ui);
    zip.OpenZipFile("C:\\out\\a.zip");
    zip.ExtractBaseDir = "C:\\dest";
    zip.ExtractOptions = 17;
    // No file specs are set here, which extracts all three entries.
    EXPECT_EQ(zip.Extract(), 3);
    EXPECT_EQ(treeOf(c + "/dest"), treeOf(c + "/src"));
    EXPECT_EQ(platform::getCurrentDir(), "C:\\dest");
    EXPECT_EQ(zip.SkippedCount(), 0);
    EXPECT_GT(ui.pumps(), 3);
}

TEST_F(Engines, CancelLeavesTheArchiveAsItWas)
{
    {
        TZip zip(ui);
        ASSERT_EQ(addTree(zip), 3);
    }
    // Read after the first TZip is gone and before the cancelled add starts, as the bytes to
    // compare with.
    const std::string before = archiveBytes();
    TempDrive::writeFile(c + "/src/new.txt", "new");

    TZip zip(ui);
    // Set after the first add, which has to finish. From here on Cancel is pressed whenever the
    // engine lets messages be processed.
    ui.onProcessMessages = [this] { ui.pressCancel(); };
    zip.OpenZipFile("C:\\out\\a.zip");
    zip.AddBaseDir = "C:\\src";
    zip.AddOptions = 0; // replace everything
    zip.FileSpecs = {"*.*"};
    zip.Add();
    EXPECT_TRUE(zip.CancelRequested());
    EXPECT_EQ(archiveBytes(), before);
    // Still 3 and not 4: new.txt entered neither the file nor the list in memory.
    EXPECT_EQ(zip.FileInfos.size(), 3U);
    EXPECT_EQ(zip.AddBaseDir, "");
    EXPECT_EQ(ui.progressLog().back(), "free");
}

TEST_F(Engines, PasswordQuestionsWhileExtracting)
{
    {
        TZip zip(ui);
        ASSERT_EQ(addTree(zip, "right"), 3);
        for (const TFileInfo& info : zip.FileInfos)
            EXPECT_TRUE(info.Encrypted) << info.FileName;
    }
    fs::create_directories(c + "/dest");
    TZip zip(ui);
    zip.OpenZipFile("C:\\out\\a.zip");
    zip.ExtractBaseDir = "C:\\dest";
    zip.FileSpecs = {"a.txt"};
    // The first password is one picked for this archive as rejected, so a second question must
    // follow; "right" then opens the file.
    ui.expectPassword(test::passwordsRejectedBy(c + "/out/a.zip", 1).front()).expectPassword("right");
    EXPECT_EQ(zip.Extract(), 1);
    EXPECT_EQ(TempDrive::readFile(c + "/dest/a.txt"), "alpha\n");
    ASSERT_EQ(ui.questions().size(), 2U);
    EXPECT_EQ(ui.question<ui::PasswordQuestion>(0).name, "a.txt");
    // firstTry is true for the first question on a file and false for the retry, which is what
    // selects the prompt of the password box.
    EXPECT_TRUE(ui.question<ui::PasswordQuestion>(0).firstTry);
    EXPECT_FALSE(ui.question<ui::PasswordQuestion>(1).firstTry);

    // No password at all: the file is skipped, and counts for the
    // extract-and-delete routine.
    fs::remove(c + "/dest/a.txt");
    zip.FileSpecs = {"a.txt"};
    // std::nullopt stands for no password entered. The message that follows asks whether to go on
    // with other files, and Yes does not bring this one back.
    ui.expectPassword(std::nullopt).expectMessage(
        "No password was entered so the file will not be extracted...\nDo you wish to continue extracting other "
        "files?",
        ui::Answer::Yes);
    EXPECT_EQ(zip.Extract(), 0);
    EXPECT_FALSE(fs::exists(c + "/dest/a.txt"));
    // The return value counts extracted files, so the skipped one shows in these two counts
    // instead.
    EXPECT_EQ(zip.SkippedCount(), 1);
    EXPECT_EQ(zip.SkipCodeCount(), 1);
}

TEST_F(Engines, OverwriteByOptions)
{
    {
        TZip zip(ui);
        ASSERT_EQ(addTree(zip), 3);
    }
    fs::create_directories(c + "/dest");
    // Written after the archive was made, so it is newer than the entry, and its content tells
    // whether it was replaced.
    TempDrive::writeFile(c + "/dest/a.txt", "changed on disk");
    TZip zip(ui);
    zip.OpenZipFile("C:\\out\\a.zip");
    zip.ExtractBaseDir = "C:\\dest";

    zip.ExtractOptions = 1; // the file on disk is newer: kept
    zip.FileSpecs = {"a.txt"};
    zip.Extract();
    EXPECT_EQ(TempDrive::readFile(c + "/dest/a.txt"), "changed on disk");

    zip.ExtractOptions = 8; // asked
    zip.FileSpecs = {"a.txt"};
    ui.expectOverwrite(ui::Answer::Yes);
    EXPECT_EQ(zip.Extract(), 1);
    EXPECT_EQ(TempDrive::readFile(c + "/dest/a.txt"), "alpha\n");
    const auto& question = ui.question<ui::OverwriteQuestion>(0);
    EXPECT_EQ(question.name, "a.txt");
    EXPECT_FALSE(question.diskFileOlder);
    // Both facts are optional; the test stops here if one is missing, since the lines below
    // dereference them.
    ASSERT_TRUE(question.onDisk && question.inArchive);
    EXPECT_EQ(question.onDisk->size, 15) << "changed on disk";
    EXPECT_EQ(question.inArchive->size, 6) << "alpha\n";
    // Zip entries keep DOS times in steps of two seconds, so the archived time may be rounded up
    // past the real one. The margin of 2 allows for that.
    EXPECT_LE(question.inArchive->modified, question.onDisk->modified + 2);

    // Changed once more, so that "alpha\n" below can come from this extract alone.
    TempDrive::writeFile(c + "/dest/a.txt", "changed again");
    zip.ExtractOptions = 0; // overwritten without a question
    zip.FileSpecs = {"a.txt"};
    EXPECT_EQ(zip.Extract(), 1);
    EXPECT_EQ(TempDrive::readFile(c + "/dest/a.txt"), "alpha\n");
}

TEST_F(Engines, ExtractPreconditions)
{
    {
        TZip zip(ui);
        ASSERT_EQ(addTree(zip), 3);
    }
    TZip zip(ui);
    zip.OpenZipFile("C:\\out\\a.zip");
    // Kept to show at the end that the refused calls did not change the current folder.
    const std::string cwd = platform::getCurrentDir();

    zip.ExtractBaseDir = "C:\\nowhere";
    ui.expectMessage("Unable to extract files to:\n\"C:\\nowhere\"\nThis folder does not exist.");
    EXPECT_EQ(zip.Extract(), 0);
    EXPECT_EQ(ui.messages().back().icon, ui::Icon::Information);

    // Set by hand in the end record held in memory, which is enough to make the archive count as
    // one of several disks. It stays set for the Add below.
    zip.EOCH.ThisDiskNumber = 1;
    ui.expectMessage(MultiDisk);
    EXPECT_EQ(zip.Extract(), 0);

    zip.FileSpecs = {"x"};
    ui.expectMessage(MultiDisk);
    EXPECT_EQ(zip.Add(), 0);
    // This refusal leaves the file specs in place, unlike an add that runs to its end.
    EXPECT_EQ(zip.FileSpecs.size(), 1U);

    // An archive without entries extracts nothing and returns 0; no message is scripted for it.
    TZip empty(ui);
    empty.OpenZipFile("C:\\out\\empty.zip");
    EXPECT_EQ(empty.Extract(), 0);
    EXPECT_EQ(platform::getCurrentDir(), cwd);
    EXPECT_TRUE(ui.progressLog().empty() || ui.progressLog().back() == "free");
}

TEST_F(Engines, ExtractIntoTheArchivesFolderByDefault)
{
    {
        TZip zip(ui);
        ASSERT_EQ(addTree(zip), 3);
    }
    TZip zip(ui);
    zip.OpenZipFile("C:\\out\\a.zip");
    zip.FileSpecs = {"a.txt"};
    // With no ExtractBaseDir the file goes next to the archive, and that folder becomes the
    // current one.
    EXPECT_EQ(zip.Extract(), 1);
    EXPECT_EQ(TempDrive::readFile(c + "/out/a.txt"), "alpha\n");
    EXPECT_EQ(platform::getCurrentDir(), "C:\\out");
}

TEST_F(Engines, AddPreconditions)
{
    TZip zip(ui);
    ui.expectMessage("A Zip file must be openned or created before\nAdding, Deleting or Extracting files.");
    zip.AddBaseDir = "C:\\src";
    EXPECT_EQ(zip.Add(), 0);
    // The base folder is cleared even though the add was refused for want of an open archive.
    EXPECT_EQ(zip.AddBaseDir, "");
    EXPECT_EQ(ui.messages().back().icon, ui::Icon::Information);
    EXPECT_EQ(ui.messages().back().buttons, ui::Buttons::Ok);

    zip.OpenZipFile("C:\\out\\a.zip");
    // Now an archive is open, so the check gets as far as the empty file specs.
    ui.expectMessage("No files have been selected.");
    EXPECT_EQ(zip.Add(), 0);
    EXPECT_EQ(ui.messages().size(), 2U);
}

// Regression: the end-record signature in an archive's comment was taken as
// its end record; an add then wrote the new file alone, the old entries and
// the comment gone.
TEST_F(Engines, AnAddKeepsTheEntriesAndCommentOfAnArchiveWhoseCommentHoldsTheSignature)
{
    // A zip end record is 22 bytes: the 4 of the signature and 18 more. The 30 NULs fill those 18
    // and leave 12 over, so the comment holds what looks like a whole end record with zero
    // entries.
    const std::string comment = "x" + std::string("PK\5\6", 4) + std::string(30, '\0');
    TempDrive::writeFile(c + "/out/a.zip", test::FixtureArchive{{{"old.txt", "old"}}, "", comment}.bytes());
    TZip zip(ui);
    // Counts the files added by this call, not the 4 entries the archive then has.
    EXPECT_EQ(addTree(zip), 3);
    std::vector<std::string> names;
    for (const TFileInfo& info : zip.FileInfos)
        names.push_back(info.FileName);
    // The old entry stays first and the new ones follow, their names relative to the base folder
    // and with backslashes.
    EXPECT_EQ(names, (std::vector<std::string>{"old.txt", "a.txt", "sub\\b.bin", "sub\\deeper\\c.txt"}));
    // The block carries the comment as a text: up to its first NUL.
    EXPECT_EQ(zip.EOCH.Comment, comment.substr(0, comment.find('\0')));
}

} // namespace
} // namespace qvn::zip
