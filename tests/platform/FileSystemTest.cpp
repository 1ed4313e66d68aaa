/*
 * Exercises path resolution, folder changes, renames, copies, deletions, temporary files and drive
 * queries, all through Windows path texts. The set-up maps C: and D: to host folders and makes
 * C:\work the current directory, which is what bare names in the tests resolve against. Outcomes
 * are often checked a second time through the host paths kept in the fixture, independently of the
 * functions under test. Functions that return false leave their reason in errno, so it is read
 * before another call can change it; the throwing ones carry the code in the exception.
 */
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/File.h"
#include "support/SystemTempFolder.h"
#include "support/TempDrive.h"

namespace qvn::platform {
namespace {

using test::TempDrive;

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        c_ = drive_.mapDrive('C');
        d_ = drive_.mapDrive('D');
        // The folders must exist before the change below, which throws for a missing folder.
        std::filesystem::create_directories(c_ + "/work/sub");
        changeDir("C:\\work");
    }

    void writeFile(const std::string& hostPath, const std::string& content = "content")
    {
        TempDrive::writeFile(hostPath, content);
    }

    TempDrive drive_;
    // Host folders behind C: and D:, without a trailing separator; tests append "/name" to them.
    std::string c_;
    std::string d_;
};

struct RelativeCase {
    const char* text;
    const char* expanded;
};

TEST_F(FileSystemTest, ResolvesRelativeTextsAgainstTheCurrentDirectory)
{
    // Relative texts start from C:\work: ".\sub\..\x.txt" becomes C:\work\sub\..\x.txt and then
    // C:\work\x.txt. Surplus ".." steps stop at the root. A drive letter without a separator means
    // that drive's current folder, so "C:" is C:\work while "C:\" is the root, and "D:x.txt" lands
    // in the root of D:. An empty text stays empty and does not become the current folder.
    const RelativeCase cases[] = {
        {"x.txt", "C:\\work\\x.txt"},
        {"sub\\x.txt", "C:\\work\\sub\\x.txt"},
        {".\\sub\\..\\x.txt", "C:\\work\\x.txt"},
        {"..\\x.txt", "C:\\x.txt"},
        {"..\\..\\..\\x.txt", "C:\\x.txt"},
        {".", "C:\\work"},
        {"\\x.txt", "C:\\x.txt"},
        {"/x.txt", "C:\\x.txt"},
        {"C:x.txt", "C:\\work\\x.txt"},
        {"c:x.txt", "C:\\work\\x.txt"},
        {"D:x.txt", "D:\\x.txt"},
        {"d:\\a\\\\b\\", "D:\\a\\b"},
        {"C:", "C:\\work"},
        {"C:\\", "C:\\"},
        {"\\\\server\\share\\x", "\\\\server\\share\\x"},
        {"", ""},
    };
    for (const RelativeCase& c : cases)
        EXPECT_EQ(expandPathText(c.text), c.expanded) << c.text;
    // make_preferred gives the expected text the host's own separators, so one comparison serves
    // both Windows and Linux.
    EXPECT_EQ(hostPathOf("sub\\x.txt"), std::filesystem::path(c_ + "/work/sub/x.txt").make_preferred().string());
    EXPECT_EQ(hostPathOf("D:x.txt"), std::filesystem::path(d_ + "/x.txt").make_preferred().string());
    // An empty text has no host path at all, unlike ".", which names the current folder.
    EXPECT_EQ(hostPathOf(""), std::nullopt);
}

TEST_F(FileSystemTest, KeepsTheCurrentDirectoryAsAPathText)
{
    EXPECT_EQ(getCurrentDir(), "C:\\work");
    EXPECT_TRUE(setCurrentDir("sub"));
    EXPECT_EQ(getCurrentDir(), "C:\\work\\sub");
    EXPECT_TRUE(setCurrentDir("D:\\"));
    EXPECT_EQ(getCurrentDir(), "D:\\");
    EXPECT_FALSE(setCurrentDir("C:\\missing"));
    // A failed change leaves the current directory as it was.
    EXPECT_EQ(getCurrentDir(), "D:\\");
    try {
        changeDir("C:\\missing");
        FAIL() << "changed into a missing folder";
    } catch (const InOutError& error) {
        EXPECT_EQ(error.systemCode(), ENOENT);
        // The exception keeps the path text as the caller gave it.
        EXPECT_EQ(error.entry(), "C:\\missing");
    }
}

TEST_F(FileSystemTest, AGuardPutsTheCurrentDirectoryBackOnEveryWayOut)
{
    {
        // The inner block ends the guard's life, so the check after it sees the restored folder.
        const CurrentDirGuard guard;
        changeDir("D:\\");
        EXPECT_EQ(getCurrentDir(), "D:\\");
    }
    EXPECT_EQ(getCurrentDir(), "C:\\work");
    try {
        const CurrentDirGuard guard;
        changeDir("C:\\work\\sub");
        // Throws while C:\work\sub is current, so the guard has to restore the folder during stack
        // unwinding.
        changeDir("C:\\missing");
    } catch (const InOutError&) {
    }
    EXPECT_EQ(getCurrentDir(), "C:\\work");
#ifndef _WIN32
    // The folder itself, not its name: renamed meanwhile, it is still the one
    // (on Windows the guard keeps the folder's name).
    {
        const CurrentDirGuard guard;
        changeDir("D:\\");
        ASSERT_TRUE(renameFile("C:\\work", "C:\\moved"));
    }
    // Going back by the old name C:\work would fail here, since that name no longer exists.
    EXPECT_EQ(getCurrentDir(), "C:\\moved");
#endif
}

// On Linux a letter that is not mapped is a drive that is not there; on
// Windows it is the system's own drive, and Q: is missing there too.
TEST_F(FileSystemTest, AnUnmappedDriveIsInaccessible)
{
    for (const char* text : {"Q:\\x.txt", "\\\\server\\share\\x.txt"}) {
        EXPECT_FALSE(fileExists(text));
        EXPECT_FALSE(directoryExists(text));
        // Cleared first, so that the ENOENT below must come from deleteFile and not from the
        // queries before it.
        errno = 0;
        EXPECT_FALSE(deleteFile(text));
        EXPECT_EQ(errno, ENOENT);
        EXPECT_FALSE(createDir(text));
        try {
            File::open(text, Access::Read, Share::DenyWrite);
            FAIL() << "opened " << text;
        } catch (const FileError& error) {
            // The message quotes the path text as given, followed by the system's reason.
            EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + std::string(text) + "\". No such file or directory");
            EXPECT_EQ(error.systemCode(), ENOENT);
            EXPECT_EQ(error.entry(), text);
        }
    }
#ifndef _WIN32
    EXPECT_THROW(requireHostPath("Q:\\x", "Cannot create file"), FileError);
#endif
}

TEST_F(FileSystemTest, TellsFilesFromFolders)
{
    writeFile(c_ + "/work/f.txt");
    EXPECT_TRUE(fileExists("C:\\work\\\\f.txt"));
    EXPECT_TRUE(fileExists("f.txt"));
    EXPECT_FALSE(directoryExists("f.txt"));
    EXPECT_TRUE(directoryExists("C:\\work\\sub\\"));
    // A folder exists but is no file, so the two queries do not overlap.
    EXPECT_FALSE(fileExists("C:\\work\\sub"));
    EXPECT_FALSE(fileExists(""));
}

TEST_F(FileSystemTest, CreatesRenamesAndRemovesFolders)
{
    EXPECT_TRUE(createDir("C:\\work\\new"));
    EXPECT_FALSE(createDir("C:\\work\\new"));
    // An existing folder counts as a failure; a caller content with either outcome has to test for
    // EEXIST.
    EXPECT_EQ(errno, EEXIST);
    // Creates one level only: C:\work\a is missing, so b cannot be made inside it.
    EXPECT_FALSE(createDir("C:\\work\\a\\b"));
    writeFile(c_ + "/work/new/f.txt");
    // The folder still holds f.txt. Once the next line has moved that file out, the folder can be
    // renamed and removed.
    EXPECT_FALSE(removeDir("C:\\work\\new"));
    EXPECT_TRUE(renameFile("C:\\work\\new\\f.txt", "C:\\work\\g.txt"));
    // The two names lie on different drives, so a folder rename is not confined to one drive
    // letter.
    EXPECT_TRUE(renameFile("C:\\work\\new", "D:\\moved"));
    EXPECT_TRUE(removeDir("D:\\moved"));
    EXPECT_TRUE(fileExists("C:\\work\\g.txt"));
}

TEST_F(FileSystemTest, RenameWithoutReplaceNeverTakesAnExistingName)
{
    writeFile(c_ + "/work/new.txt", "new");
    writeFile(c_ + "/work/taken.txt", "taken");
    // Cleared so that EEXIST can only come from the refused rename.
    errno = 0;
    EXPECT_FALSE(renameNoReplace("new.txt", "taken.txt"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(TempDrive::readFile(c_ + "/work/taken.txt"), "taken");
    EXPECT_TRUE(renameNoReplace("new.txt", "C:\\work\\sub\\placed.txt"));
    EXPECT_EQ(TempDrive::readFile(c_ + "/work/sub/placed.txt"), "new");
    EXPECT_FALSE(fileExists("new.txt"));
    // Folders move too.
    EXPECT_TRUE(renameNoReplace("C:\\work\\sub", "D:\\sub"));
    EXPECT_TRUE(fileExists("D:\\sub\\placed.txt"));
    {
        // Share::DenyNone lets other opens in, yet an open file still refuses to be renamed. The
        // block closes it again.
        const File open = File::open("taken.txt", Access::Read, Share::DenyNone);
        EXPECT_FALSE(renameNoReplace("taken.txt", "moved.txt"));
        EXPECT_EQ(errno, EBUSY);
    }
    EXPECT_FALSE(renameNoReplace("missing.txt", "other.txt"));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FileSystemTest, FolderSync)
{
    // Success gives nothing else to observe, so the other cases check that a missing folder and an
    // unmapped drive are reported.
    EXPECT_TRUE(syncFolder("C:\\work"));
    EXPECT_FALSE(syncFolder("C:\\work\\missing"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(syncFolder("Q:\\"));
}

TEST_F(FileSystemTest, DeletionRefusesReadOnlyAndOpenFiles)
{
    writeFile(c_ + "/work/ro.txt");
    TempDrive::makeReadOnly(c_ + "/work/ro.txt");
    errno = 0;
    // On Linux the system decides a deletion by the rights on the folder, not on the file, so this
    // refusal needs a look at the file's own mode.
    EXPECT_FALSE(deleteFile("ro.txt"));
    EXPECT_EQ(errno, EACCES);
    EXPECT_TRUE(fileExists("ro.txt"));
    writeFile(c_ + "/work/other.txt", "other");
    EXPECT_FALSE(renameFile("C:\\work\\other.txt", "ro.txt"));
    // "content" is the default text of writeFile, while other.txt holds "other", so this shows
    // that the read-only target was not replaced.
    EXPECT_EQ(TempDrive::readFile(c_ + "/work/ro.txt"), "content");

    writeFile(c_ + "/work/open.txt");
    {
        const File open = File::open("open.txt", Access::Read, Share::DenyNone);
        errno = 0;
        EXPECT_FALSE(deleteFile("open.txt"));
        EXPECT_EQ(errno, EBUSY);
        EXPECT_FALSE(renameFile("open.txt", "moved.txt"));
    }
    // The handle was closed at the end of the block, so the same deletion now succeeds; a second
    // one finds nothing and reports ENOENT.
    EXPECT_TRUE(deleteFile("open.txt"));
    EXPECT_FALSE(deleteFile("open.txt"));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FileSystemTest, CopiesContentAndPermissions)
{
    // Longer than a small copy buffer: pieces of 64 KiB would take three full rounds (196608
    // bytes) and a last one of 3392.
    const std::string content(200000, 'x');
    writeFile(c_ + "/work/src.bin", content);
    namespace fs = std::filesystem;
    // This is mode 0640 on Linux. A new file under the common umask 022 would get 0644, so equal
    // permissions show that they were copied.
    fs::permissions(c_ + "/work/src.bin", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(copyFile("src.bin", "D:\\copy.bin", true));
    EXPECT_EQ(TempDrive::readFile(d_ + "/copy.bin"), content);
    EXPECT_EQ(fs::status(d_ + "/copy.bin").permissions(), fs::status(c_ + "/work/src.bin").permissions());

    // Different content makes an unwanted overwrite visible. With true as the last argument an
    // existing target is refused with EEXIST; with false it is replaced.
    writeFile(d_ + "/copy.bin", "kept");
    errno = 0;
    EXPECT_FALSE(copyFile("src.bin", "D:\\copy.bin", true));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(TempDrive::readFile(d_ + "/copy.bin"), "kept");
    EXPECT_TRUE(copyFile("src.bin", "D:\\copy.bin", false));
    EXPECT_EQ(TempDrive::readFile(d_ + "/copy.bin"), content);

    EXPECT_FALSE(copyFile("missing.bin", "D:\\other.bin", false));
    EXPECT_EQ(errno, ENOENT);
    // A copy without a source must not leave an empty target behind.
    EXPECT_FALSE(fileExists("D:\\other.bin"));
}

TEST_F(FileSystemTest, CopyingAFileOntoItselfKeepsIt)
{
    writeFile(c_ + "/work/same.txt", "same");
    // Overwriting is allowed here, so emptying the target before noticing that it is also the
    // source would lose the content.
    EXPECT_FALSE(copyFile("same.txt", "C:\\work\\same.txt", false));
    EXPECT_EQ(TempDrive::readFile(c_ + "/work/same.txt"), "same");
}

TEST_F(FileSystemTest, TempDirectoryIsTheSystemsTemporaryFolder)
{
    std::filesystem::create_directories(d_ + "/temp");
    {
        // The setting lasts for the block only, so each case starts without the one before it.
        const test::SystemTempFolder setting((d_ + "/temp/").c_str());
        EXPECT_EQ(tempDirectory(), "D:\\temp\\");
    }
#ifdef _WIN32
    // The system names a folder that is missing: there is none to use.
    const test::SystemTempFolder setting((d_ + "/missing").c_str());
    EXPECT_EQ(tempDirectory(), "");
#else
    {
        const test::SystemTempFolder setting((d_ + "/missing").c_str());
        // A folder that does not exist is passed over in favour of /tmp, given as a path text with
        // a closing separator.
        EXPECT_EQ(tempDirectory(), pathTextOf("/tmp") + "\\");
    }
    {
        const test::SystemTempFolder setting(nullptr);
        // The same /tmp, spelled out under drive Z:.
        EXPECT_EQ(tempDirectory(), "Z:\\tmp\\");
    }
#endif
}

TEST_F(FileSystemTest, CreatesDistinctTempFilesExclusively)
{
    const std::string first = createTempFile("D:\\", "zzz");
    // "D:" and "D:\" name the same folder here. The first file already exists by now, so the
    // second call must pick another name.
    const std::string second = createTempFile("D:", "zzz");
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        EXPECT_TRUE(name.starts_with("D:\\zzz")) << name;
        EXPECT_TRUE(name.ends_with(".tmp")) << name;
        EXPECT_TRUE(fileExists(name)) << name;
        // The empty file is what reserves the name until the caller fills it.
        EXPECT_EQ(std::filesystem::file_size(drive_.host(name)), 0u);
    }
    // A relative folder is expanded, so the returned name stays valid after a change of the
    // current directory.
    EXPECT_TRUE(createTempFile("sub\\", "zzz").starts_with("C:\\work\\sub\\zzz"));
    EXPECT_THROW(createTempFile("C:\\missing", "zzz"), FileError);
    EXPECT_THROW(createTempFile("Q:\\", "zzz"), FileError);
}

TEST_F(FileSystemTest, ExecutableDirectoryHoldsTheRunningProgram)
{
    const std::string folder = executableDirectory();
    // The result is a host path and not a path text, so it goes to std::filesystem without
    // conversion.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
#ifdef _WIN32
    EXPECT_TRUE(std::filesystem::exists(folder + "/platform_tests.exe"));
#else
    EXPECT_TRUE(std::filesystem::exists(folder + "/platform_tests"));
#endif
}

TEST_F(FileSystemTest, VolumeLabelIsTheFirstLineOfTheLabelFile)
{
    // An empty label means a drive that is there but has no label file; a drive that is not there
    // gives nullopt.
    EXPECT_EQ(volumeLabel("C:\\"), "");
    writeFile(c_ + "/.windows-label", "PKBACK# 003\r\nsecond line\n");
    // The carriage return before the line feed is not part of the label.
    EXPECT_EQ(volumeLabel("C:\\"), "PKBACK# 003");
    EXPECT_EQ(volumeLabel("c:"), "PKBACK# 003");
    EXPECT_EQ(volumeLabel(""), "PKBACK# 003"); // the current drive
    // A label without a line end is taken whole.
    writeFile(d_ + "/.windows-label", "DATA");
    EXPECT_EQ(volumeLabel("D:\\"), "DATA");
    EXPECT_EQ(volumeLabel("Q:\\"), std::nullopt);
    EXPECT_EQ(volumeLabel("\\\\server\\share\\"), std::nullopt);
}

TEST_F(FileSystemTest, RemovableDriveWithoutMediumFailsItsVolumeQuery)
{
    const std::string a = drive_.mapDrive('A', DriveType::Removable);
    writeFile(a + "/.windows-label", "PKBACK# 001\n");
    EXPECT_EQ(driveType("A:\\"), DriveType::Removable);
    EXPECT_EQ(volumeLabel("A:\\"), "PKBACK# 001");
    // Removes the host folder but not the mapping, which stands for a drive with its medium taken
    // out: the type stays known while the label and file queries fail.
    std::filesystem::remove_all(a);
    EXPECT_EQ(driveType("a:"), DriveType::Removable);
    EXPECT_EQ(volumeLabel("A:\\"), std::nullopt);
    EXPECT_FALSE(fileExists("A:\\archive.zip"));
}

TEST_F(FileSystemTest, DriveTypeComesFromTheMap)
{
    EXPECT_EQ(driveType("C:\\"), DriveType::Fixed);
    // Z: counts as a fixed drive although the fixture does not map it.
    EXPECT_EQ(driveType("Z:\\"), DriveType::Fixed);
    EXPECT_EQ(driveType("Q:\\"), DriveType::NoRootDir);
    EXPECT_EQ(driveType("\\\\server\\share\\"), DriveType::NoRootDir);
}

} // namespace
} // namespace qvn::platform
