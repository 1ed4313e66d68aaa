// The developer panel's backups through the real engine libraries, on a
// temporary drive map.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/FolderBackup.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "support/OperatorSettings.h"
#include "support/PeerScripts.h"
#include "support/ScriptedUi.h"
#include "support/TempDrive.h"
#include "zip/TZip.h"

namespace qvn::app {
namespace {

namespace fs = std::filesystem;

// The panel as a test sees it: folders with their check marks, a "stop" box
// that may get ticked while a folder is archived, and the log.
class Panel final : public BackupPanel {
public:
    struct Item {
        std::string folder;
        bool checked = true;
    };
    explicit Panel(std::vector<Item> items) : items_(std::move(items)) {}

    int itemCount() const override { return static_cast<int>(items_.size()); }
    std::string itemText(int index) const override { return items_.at(static_cast<std::size_t>(index)).folder; }
    bool itemChecked(int index) const override { return items_.at(static_cast<std::size_t>(index)).checked; }
    void selectItem(int index) override { selected = index; }
    bool stopTicked() const override { return stop; }
    void appendMemoLine(const std::string& line) override { memo.push_back(line); }

    bool stop = false;
    int selected = -1;
    std::vector<std::string> memo;

private:
    std::vector<Item> items_;
};

std::vector<std::string> entriesOf(ui::UiServices& ui, const std::string& archive)
{
    zip::TZip zip(ui);
    zip.OpenZipFile(archive);
    std::vector<std::string> names;
    for (const zip::TFileInfo& info : zip.FileInfos)
        names.push_back(info.FileName);
    return names;
}

class FolderBackup : public ::testing::Test {
protected:
    FolderBackup()
    {
        d = drive.mapDrive('D');
        fs::create_directories(d + "/zZipBackup");
        test::TempDrive::writeFile(d + "/Merovan/readme.txt", "notes");
        test::TempDrive::writeFile(d + "/Merovan/src/main.pas", "begin end.");
        fs::create_directories(d + "/Merovan/empty");
        test::TempDrive::writeFile(d + "/Projects/plan.txt", "plan");
        test::TempDrive::writeFile(d + "/Merovan_Tools/Basic Server/server.bas", "10 PRINT");
    }

    test::TempDrive drive;
    std::string d;
    test::ScriptedUi ui;
};

TEST_F(FolderBackup, ArchiveNamesComeFromTheLastComponent)
{
    const struct {
        const char* folder;
        const char* archive;
    } cases[] = {
        {"D:\\Merovan", "D:\\zZipBackup\\Merovan.zip"},
        {"D:\\Merovan\\", "D:\\zZipBackup\\Merovan.zip"},
        {"D:\\Merovan_Tools\\Basic Server", "D:\\zZipBackup\\Basic Server.zip"},
        {"D:\\Merovan_Tools\\Basic Server\\", "D:\\zZipBackup\\Basic Server.zip"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(backupArchiveName(c.folder), c.archive) << c.folder;
}

TEST_F(FolderBackup, TickedFoldersAreArchivedAndLogged)
{
    Panel panel({{"D:\\Merovan"}, {"D:\\Projects", false}, {"D:\\Merovan_Tools\\Basic Server"}});
    EXPECT_TRUE(backUpTickedFolders(ui, panel));
    EXPECT_EQ(panel.selected, 0);
    EXPECT_EQ(panel.memo, (std::vector<std::string>{"D:\\Merovan", "D:\\Merovan_Tools\\Basic Server"}));
    EXPECT_FALSE(fs::exists(d + "/zZipBackup/Projects.zip"));
    const std::vector<std::string> entries = entriesOf(ui, "D:\\zZipBackup\\Merovan.zip");
    for (const char* name : {"readme.txt", "src\\main.pas"})
        EXPECT_NE(std::find(entries.begin(), entries.end(), name), entries.end()) << name;
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const std::string& n) { return n.rfind("empty", 0) == 0; }))
        << "the empty folder has no entry";
    EXPECT_EQ(entriesOf(ui, "D:\\zZipBackup\\Basic Server.zip"), std::vector<std::string>{"server.bas"});
    EXPECT_GE(ui.pumps(), 2);
}

TEST_F(FolderBackup, StopAndNothingTicked)
{
    Panel stopped({{"D:\\Projects", false}, {"D:\\Merovan"}, {"D:\\Merovan_Tools\\Basic Server"}});
    stopped.stop = true;
    backUpTickedFolders(ui, stopped);
    EXPECT_EQ(stopped.memo, std::vector<std::string>{"D:\\Merovan"});
    EXPECT_FALSE(fs::exists(d + "/zZipBackup/Basic Server.zip"));

    Panel none({{"D:\\Merovan", false}, {"D:\\Projects", false}});
    EXPECT_TRUE(backUpTickedFolders(ui, none));
    EXPECT_EQ(none.selected, 0);
    EXPECT_TRUE(none.memo.empty());
}

TEST_F(FolderBackup, StopTickedDuringARunEndsAfterThatFolder)
{
    Panel panel({{"D:\\Merovan"}, {"D:\\Projects"}});
    ui.onProcessMessages = [&panel] { panel.stop = true; };
    backUpTickedFolders(ui, panel);
    EXPECT_EQ(panel.memo, std::vector<std::string>{"D:\\Merovan"});
}

TEST_F(FolderBackup, FailedFolderIsLoggedWithItsReasonAndTheLoopGoesOn)
{
    Panel panel({{"D:\\Missing"}, {"D:\\Projects"}, {"Q:\\Nowhere"}});
    EXPECT_FALSE(backUpTickedFolders(ui, panel));
    ASSERT_EQ(panel.memo.size(), 3u);
    EXPECT_EQ(panel.memo[0], "D:\\Missing -- the folder does not exist");
    EXPECT_EQ(panel.memo[1], "D:\\Projects");
    EXPECT_EQ(panel.memo[2].rfind("Q:\\Nowhere -- ", 0), 0u) << panel.memo[2];
}

// Regression: an archive that could not be created broke the log line
// ("Unable to create \n...") and left out the system's reason.
TEST_F(FolderBackup, AFailureIsLoggedOnOneLineWithTheSystemsReason)
{
    fs::remove_all(d + "/zZipBackup");
    Panel panel({{"D:\\Merovan"}});
    EXPECT_FALSE(backUpTickedFolders(ui, panel));
    EXPECT_EQ(panel.memo, std::vector<std::string>{"D:\\Merovan -- Unable to create \"D:\\zZipBackup\\Merovan.zip\" "
                                                   "(No such file or directory)"});
}

// A backup that left files out, was cancelled or failed is never logged as
// done: the log says what happened, and the loop's result is false.
#ifndef _WIN32
// Links are skipped (Wine makes none).
TEST_F(FolderBackup, ABackupThatSkippedALinkIsLoggedAsIncomplete)
{
    fs::create_symlink("readme.txt", d + "/Merovan/link.txt");
    Panel skipped({{"D:\\Merovan"}});
    EXPECT_FALSE(backUpTickedFolders(ui, skipped));
    EXPECT_EQ(skipped.memo, std::vector<std::string>{"D:\\Merovan -- 1 skipped: link.txt (a link)"});
}
#endif

TEST_F(FolderBackup, AnIncompleteBackupIsLoggedAsSuch)
{
    Panel cancelled({{"D:\\Projects"}});
    ui.onProcessMessages = [this] { ui.pressCancel(); };
    EXPECT_FALSE(backUpTickedFolders(ui, cancelled));
    ui.onProcessMessages = nullptr;
    EXPECT_EQ(cancelled.memo, std::vector<std::string>{"D:\\Projects -- cancelled"});
    EXPECT_FALSE(fs::exists(d + "/zZipBackup/Projects.zip")) << "no empty archive looks like a backup";

    // An archive the engine refuses to add to: its end record counts one
    // entry of two.
    const std::string archive = d + "/zZipBackup/Projects.zip";
    ASSERT_EQ(test::python("import zipfile, struct\n"
                           "p = '" + test::peerPath(archive) + "'\n"
                           "with zipfile.ZipFile(p, 'w') as z: z.writestr('a', '1'); z.writestr('b', '2')\n"
                           "d = bytearray(open(p, 'rb').read()); struct.pack_into('<HH', d, len(d) - 14, 1, 1)\n"
                           "open(p, 'wb').write(d)\n"),
              0);
    Panel failed({{"D:\\Projects"}});
    EXPECT_FALSE(backUpTickedFolders(ui, failed));
    ASSERT_EQ(failed.memo.size(), 1U);
    EXPECT_EQ(failed.memo[0].rfind("D:\\Projects -- cannot add to this archive: its end record", 0), 0U)
        << failed.memo[0];
}

#ifndef _WIN32
// A folder of more files than the end record counts was not backed up.
// (Under Wine, making and backing up 70,000 files takes beyond four minutes.)
TEST_F(FolderBackup, AFolderOfMoreThan65535FilesIsBackedUp)
{
    test::TempDrive::writeManyFiles(d + "/Many", 70000);
    Panel panel({{"D:\\Many"}});
    EXPECT_TRUE(backUpTickedFolders(ui, panel));
    EXPECT_EQ(panel.memo, std::vector<std::string>{"D:\\Many"});
    EXPECT_EQ(entriesOf(ui, "D:\\zZipBackup\\Many.zip").size(), 70000U);
}
#endif

TEST_F(FolderBackup, SecondRunAddsIntoTheFirstArchive)
{
    Panel panel({{"D:\\Projects"}});
    backUpTickedFolders(ui, panel);
    fs::remove(d + "/Projects/plan.txt");
    test::TempDrive::writeFile(d + "/Projects/later.txt", "later");
    backUpTickedFolders(ui, panel);
    std::vector<std::string> entries = entriesOf(ui, "D:\\zZipBackup\\Projects.zip");
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"later.txt", "plan.txt"}));
}

// 09:05 on 7 March 2021.
std::tm march7()
{
    std::tm time{};
    time.tm_year = 121;
    time.tm_mon = 2;
    time.tm_mday = 7;
    time.tm_hour = 9;
    time.tm_min = 5;
    return time;
}

TEST_F(FolderBackup, CopyStamp)
{
    EXPECT_EQ(copyStamp(march7()), "2021030795");
    std::tm christmas = march7();
    christmas.tm_mon = 11;
    christmas.tm_mday = 25;
    christmas.tm_hour = 14;
    christmas.tm_min = 30;
    EXPECT_EQ(copyStamp(christmas), "202112251430");
}

// The copy asks before it replaces a file: Yes, Yes to all (no further
// question), No (that file kept, the copy goes on), Cancel (the copy ends).
TEST_F(FolderBackup, CopyAsksBeforeReplacingUntilYesToAll)
{
    const struct {
        std::vector<ui::Answer> answers;
        bool completed;
        std::string a, b, c, d; // the destination's files afterwards
    } cases[] = {
        {{ui::Answer::No, ui::Answer::YesToAll}, true, "old a", "new b", "new c", "new d"},
        {{ui::Answer::Yes, ui::Answer::No, ui::Answer::No, ui::Answer::Yes}, true, "new a", "old b", "old c", "new d"},
        {{ui::Answer::Yes, ui::Answer::Cancel}, false, "new a", "old b", "old c", "old d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers.size());
        fs::remove_all(d + "/src");
        fs::remove_all(d + "/dst");
        for (const char* name : {"a.txt", "b.txt", "c.txt", "sub/d.txt"}) {
            test::TempDrive::writeFile(d + "/src/" + name, std::string("new ") + name[std::strlen(name) - 5]);
            test::TempDrive::writeFile(d + "/dst/" + name, std::string("old ") + name[std::strlen(name) - 5]);
        }
        test::TempDrive::writeFile(d + "/src/e.txt", "only here");
        test::ScriptedUi copyUi;
        for (const ui::Answer answer : c.answers)
            copyUi.expectReplaceFile(answer);

        EXPECT_EQ(CopyFolder(copyUi, "D:\\src\\", "D:\\dst\\"), c.completed);
        EXPECT_EQ(test::TempDrive::readFile(d + "/dst/a.txt"), c.a);
        EXPECT_EQ(test::TempDrive::readFile(d + "/dst/b.txt"), c.b);
        EXPECT_EQ(test::TempDrive::readFile(d + "/dst/c.txt"), c.c);
        EXPECT_EQ(test::TempDrive::readFile(d + "/dst/sub/d.txt"), c.d);
        EXPECT_EQ(fs::exists(d + "/dst/e.txt"), c.completed);
        ASSERT_EQ(copyUi.questions().size(), c.answers.size());
        const auto& first = copyUi.question<ui::ReplaceFileQuestion>(0);
        EXPECT_EQ(first.existing, "D:\\dst\\a.txt");
        EXPECT_EQ(first.replacement, "D:\\src\\a.txt");
        ASSERT_TRUE(first.existingFacts && first.replacementFacts);
        EXPECT_EQ(first.existingFacts->size, 5);
        EXPECT_EQ(first.replacementFacts->size, 5);
    }
}

class TestFolderRestore : public FolderBackup {
protected:
    TestFolderRestore()
    {
        test::TempDrive::writeFile(d + "/ProjQLM/tzip/test2021/viza/viza.txt", "original");
        test::TempDrive::writeFile(d + "/ProjQLM/tzip/test2021/viza/sub/deep.txt", "deep");
    }
    const std::string archive = "D:\\ProjQLM\\tzip\\test2021\\7.zip";
    settings::Settings settings =
        test::operatorSettings(21, std::nullopt, "[Archive]\nPassword = " + test::scrambledHex("123456") + "\n");
};

TEST_F(TestFolderRestore, TheTestFolderIsArchivedWithThePassword)
{
    archiveTestFolder(ui, {settings.scramble, settings.archive});
    zip::TZip zip(ui);
    zip.OpenZipFile(archive);
    ASSERT_FALSE(zip.FileInfos.empty());
    for (const zip::TFileInfo& info : zip.FileInfos) {
        if (info.FileName.back() != '\\') {
            EXPECT_TRUE(info.Encrypted) << info.FileName;
        }
    }
}

TEST_F(TestFolderRestore, RestoreKeepsACopyThenRestoresAndDeletesTheArchive)
{
    archiveTestFolder(ui, {settings.scramble, settings.archive});
    test::TempDrive::writeFile(d + "/ProjQLM/tzip/test2021/viza/viza.txt", "changed later");
    fs::remove(d + "/ProjQLM/tzip/test2021/viza/sub/deep.txt");
    // The restore overwrites only files older than the archived ones.
    fs::last_write_time(d + "/ProjQLM/tzip/test2021/viza/viza.txt", fs::file_time_type::clock::now() - std::chrono::hours(48));

    const auto changedAt = fs::last_write_time(d + "/ProjQLM/tzip/test2021/viza/viza.txt");
    restoreTestFolder(ui, {settings.scramble, settings.archive}, march7);
    const std::string copy = d + "/ProjQLM/tzip/test2021/viza_old2021030795";
    EXPECT_EQ(test::TempDrive::readFile(copy + "/viza.txt"), "changed later");
    EXPECT_EQ(fs::last_write_time(copy + "/viza.txt"), changedAt) << "the copy keeps the file's time";
    EXPECT_FALSE(fs::exists(copy + "/sub/deep.txt"));
    EXPECT_EQ(test::TempDrive::readFile(d + "/ProjQLM/tzip/test2021/viza/viza.txt"), "original");
    EXPECT_EQ(test::TempDrive::readFile(d + "/ProjQLM/tzip/test2021/viza/sub/deep.txt"), "deep");
    EXPECT_FALSE(fs::exists(d + "/ProjQLM/tzip/test2021/7.zip")) << "a clean restore keeps the archive";
}

TEST_F(TestFolderRestore, RestoreWithAWrongPasswordKeepsTheArchive)
{
    archiveTestFolder(ui, {settings.scramble, settings.archive});
    // The backup leaves no process in the folder it archived: Windows
    // removes no folder that is a process's current folder.
    fs::remove_all(d + "/ProjQLM/tzip/test2021/viza");
    fs::create_directories(d + "/ProjQLM/tzip/test2021/viza");
    // Every entry asks for the password again; leaving it empty skips the
    // entry, and the user goes on with the others.
    for (int file = 0; file < 2; ++file) {
        ui.expectPassword(std::nullopt);
        ui.expectMessage("No password was entered so the file will not be extracted...\n"
                         "Do you wish to continue extracting other files?",
                         ui::Answer::Yes);
    }
    // A password every entry's encryption header turns away: a fixed one
    // passed one header in 256 and the entry then failed as damaged.
    const std::string wrong = test::passwordsRejectedBy(d + "/ProjQLM/tzip/test2021/7.zip", 1).front();
    UnzipAndDelete(ui, archive, "D:\\ProjQLM\\tzip\\test2021\\viza", wrong);
    EXPECT_TRUE(fs::exists(d + "/ProjQLM/tzip/test2021/7.zip")) << "the only good copy was deleted";
}

// The component makes the folder of each run current; the backups and the
// restore put it back, so the program holds none of those folders.
TEST_F(TestFolderRestore, BackupsAndTheRestoreLeaveTheCurrentDirectoryAsItWas)
{
    ASSERT_TRUE(platform::setCurrentDir("D:\\zZipBackup"));
    Panel panel({{"D:\\Merovan"}, {"D:\\Missing"}});
    backUpTickedFolders(ui, panel);
    EXPECT_EQ(platform::getCurrentDir(), "D:\\zZipBackup") << "after the backup loop";
    archiveTestFolder(ui, {settings.scramble, settings.archive});
    EXPECT_EQ(platform::getCurrentDir(), "D:\\zZipBackup") << "after the test folder's backup";
    restoreTestFolder(ui, {settings.scramble, settings.archive}, march7);
    EXPECT_EQ(platform::getCurrentDir(), "D:\\zZipBackup") << "after the restore";
}

} // namespace
} // namespace qvn::app
