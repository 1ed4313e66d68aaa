// An add through the real engines never destroys the archive: it is refused
// before anything is touched when the archive's folder takes no new file,
// it fails visibly on a full disk or an archive it cannot add to, it keeps
// the old archive as a link beside it (no copy) and puts it back by a
// rename, and it leaves no empty archive of its own behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

#include "support/ScriptedUi.h"
#include "support/TempDrive.h"
#include "support/TmpfsMount.h"
#include "zip/TZip.h"
#include "zip/ZipException.h"
#include "zip/ZipFixture.h"

namespace qvn::zip {
namespace {

namespace fs = std::filesystem;
using test::TempDrive;
using Names = std::set<std::string>;

ino_t inodeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class AddSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        savedTmp = tmp != nullptr ? tmp : "";
        fs::create_directories(temp);
        ::setenv("TMPDIR", temp.c_str(), 1);
        TempDrive::writeFile(c + "/src/new.txt", "new file");
    }
    void TearDown() override
    {
        if (savedTmp.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", savedTmp.c_str(), 1);
    }

    // Adds C:\src\new.txt to an archive; the ZipException's message, or
    // "(added)".
    std::string addNewFile(const std::string& archive)
    {
        TZip zip(ui);
        zip.OpenZipFile(archive);
        zip.AddBaseDir = "C:\\src";
        zip.FileSpecs = {"new.txt"};
        try {
            zip.Add();
        } catch (const ZipException& error) {
            return error.what();
        }
        return "(added)";
    }

    std::string savedTmp;
    TempDrive drive;
    std::string c = drive.mapDrive('C');
    std::string temp = drive.root() + "/tmp";
    test::ScriptedUi ui;
    const std::string old = test::FixtureArchive{{{"kept.txt", "kept"}}}.bytes();
};

// Writing the archive over in place (the fallback for a new archive that
// had to be written on another file system) could leave it cut short.
TEST_F(AddSafety, AFolderThatTakesNoNewFileRefusesTheAddUntouched)
{
    const std::string folder = c + "/backups";
    test::TmpfsMount mount(folder, "size=1m,nr_inodes=16");
    TempDrive::writeFile(folder + "/a.zip", old);
    if (mount.mounted())
        mount.useUpFreeFiles();
    else if (::geteuid() != 0)
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
    else
        GTEST_SKIP() << "root without a tmpfs of its own: no folder refuses new files";

    const std::string error = addNewFile("C:\\backups\\a.zip");
    EXPECT_NE(error.find("does not take a new file"), std::string::npos) << error;
    EXPECT_TRUE(TempDrive::readFile(folder + "/a.zip") == old);
    EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(AddSafety, AFullDiskFailsTheAddVisiblyAndLeavesTheArchive)
{
    const std::string folder = c + "/backups";
    test::TmpfsMount mount(folder, "size=64k");
    if (!mount.mounted())
        GTEST_SKIP() << "only root mounts a small file system";
    TempDrive::writeFile(folder + "/a.zip", old);
    std::mt19937 random(7);
    std::string noise(1 << 20, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random());
    TempDrive::writeFile(c + "/src/new.txt", noise);

    const std::string error = addNewFile("C:\\backups\\a.zip");
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_TRUE(TempDrive::readFile(folder + "/a.zip") == old);
    EXPECT_EQ(TempDrive::namesIn(folder), Names{"a.zip"});
}

// The entry the end record does not count would be dropped by the add.
TEST_F(AddSafety, AnArchiveWhoseEndRecordUndercountsIsNotAddedTo)
{
    test::FixtureArchive undercounted{{{"a.txt", "1"}, {"b.txt", "2"}, {"c.txt", "3"}}};
    undercounted.totalEntries = 2;
    TempDrive::writeFile(c + "/a.zip", undercounted.bytes());
    const std::string error = addNewFile("C:\\a.zip");
    EXPECT_NE(error.find("end record"), std::string::npos) << error;
    EXPECT_TRUE(TempDrive::readFile(c + "/a.zip") == undercounted.bytes());
    EXPECT_EQ(TempDrive::namesIn(c), (Names{"a.zip", "src"}));
}

// The old archive is kept as a second name of the same file during the run:
// no copy, whatever its size.
TEST_F(AddSafety, TheOldArchiveIsKeptAsALinkBesideIt)
{
    TempDrive::writeFile(c + "/a.zip", old);
    const ino_t before = inodeOf(c + "/a.zip");
    TZip zip(ui);
    zip.OpenZipFile("C:\\a.zip");
    Names duringRun;
    zip.OnZEDBeginFileEvent = [&](TZip&, const std::string&, std::int32_t, std::int32_t, std::int32_t) {
        duringRun = TempDrive::namesIn(c);
        EXPECT_EQ(fs::hard_link_count(c + "/a.zip"), 2U);
        EXPECT_TRUE(fs::is_empty(temp)) << "nothing copied to the temporary folder";
    };
    zip.AddBaseDir = "C:\\src";
    zip.FileSpecs = {"new.txt"};
    EXPECT_EQ(zip.Add(), 1);
    ASSERT_EQ(duringRun.size(), 5U) << "the archive, its second name, its lock, the new archive and src";
    EXPECT_EQ(duringRun.count("a.zip.lock"), 1U);
    EXPECT_NE(inodeOf(c + "/a.zip"), before) << "replaced by a rename";
    EXPECT_EQ(TempDrive::namesIn(c), (Names{"a.zip", "src"}));
    EXPECT_EQ(fs::hard_link_count(c + "/a.zip"), 1U);
}

// A cancel that comes after the engine's last answer finds the archive
// replaced: the old one goes back by a rename, never by a copy over it.
TEST_F(AddSafety, ACancelAfterTheReplaceRenamesTheOldArchiveBack)
{
    TempDrive::writeFile(c + "/a.zip", old);
    const ino_t before = inodeOf(c + "/a.zip");
    TZip zip(ui);
    zip.OpenZipFile("C:\\a.zip");
    zip.OnZEDEndBatchEvent = [this](TZip&, std::int32_t, std::int32_t, std::int32_t) {
        ui.onProcessMessages = [this] { ui.pressCancel(); };
    };
    zip.AddBaseDir = "C:\\src";
    zip.FileSpecs = {"new.txt"};
    EXPECT_EQ(zip.Add(), 1);
    EXPECT_TRUE(zip.CancelRequested());
    EXPECT_TRUE(TempDrive::readFile(c + "/a.zip") == old);
    EXPECT_EQ(inodeOf(c + "/a.zip"), before);
    EXPECT_EQ(TempDrive::namesIn(c), (Names{"a.zip", "src"}));
    ASSERT_EQ(zip.FileInfos.size(), 1U);
    EXPECT_EQ(zip.FileInfos[0].FileName, "kept.txt");
}

// No 22-byte archive is left to look like a backup.
TEST_F(AddSafety, AnArchiveTheAddCreatedAndLeftEmptyIsRemoved)
{
    const struct {
        const char* run;
        std::function<void(TZip&)> setUp;
    } cases[] = {
        {"cancelled", [this](TZip&) { ui.onProcessMessages = [this] { ui.pressCancel(); }; }},
        {"nothing matched", [](TZip& zip) { zip.FileSpecs = {"missing.txt"}; }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.run);
        TZip zip(ui);
        zip.OpenZipFile("C:\\new.zip");
        ASSERT_TRUE(fs::exists(c + "/new.zip"));
        zip.AddBaseDir = "C:\\src";
        zip.FileSpecs = {"new.txt"};
        test.setUp(zip);
        EXPECT_EQ(zip.Add(), 0);
        ui.onProcessMessages = nullptr;
        EXPECT_FALSE(fs::exists(c + "/new.zip"));
    }
    // An empty archive that was there before stays.
    TempDrive::writeFile(c + "/empty.zip", std::string("PK\5\6", 4) + std::string(18, '\0'));
    TZip zip(ui);
    zip.OpenZipFile("C:\\empty.zip");
    zip.FileSpecs = {"missing.txt"};
    zip.Add();
    EXPECT_TRUE(fs::exists(c + "/empty.zip"));
}

} // namespace
} // namespace qvn::zip
