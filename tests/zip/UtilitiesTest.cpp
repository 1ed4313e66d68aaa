/*
 * Checks the path helpers of the ZIP code, then the state of a new TZip and its password limit.
 * The text helpers are compared with fixed results, while the temporary file and folder helpers
 * are checked against the file system and the system's setting. The password test goes through one
 * object step by step, since each expectation depends on what the earlier calls left in it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "support/ScriptedUi.h"
#include "support/SystemTempFolder.h"
#include "support/TempDrive.h"
#include "zip/PathUtils.h"
#include "zip/TZip.h"
#include "zip/ZipException.h"

namespace qvn::zip {
namespace {

TEST(PathUtils, AddTrailingBackslash)
{
    // An empty text gains no backslash; otherwise a relative name joined to it would turn into a
    // path from the root.
    EXPECT_EQ(AddTrailingBackslash(""), "");
    EXPECT_EQ(AddTrailingBackslash("C:\\"), "C:\\");
    EXPECT_EQ(AddTrailingBackslash("C:\\data"), "C:\\data\\");
}

TEST(PathUtils, SlashesToBackslashes)
{
    EXPECT_EQ(SlashesToBackslashes("a/b/c"), "a\\b\\c");
    EXPECT_EQ(SlashesToBackslashes("a\\b.txt"), "a\\b.txt");
}

TEST(PathUtils, MakeAbsolutePath)
{
    // A path with a drive or a leading backslash is kept as it is, but the last rows show that
    // this takes more than two characters: "C:" and "\x" are joined to the base like plain names,
    // which gives a doubled backslash in "C:\base\\x". A base that already ends in a backslash
    // gets no second one.
    const struct {
        const char* base;
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\base", "C:\\x.txt", "C:\\x.txt"},
        {"C:\\base", "\\\\server\\share\\x.txt", "\\\\server\\share\\x.txt"},
        {"C:\\base", "\\x.txt", "\\x.txt"},
        {"C:\\base", "x.txt", "C:\\base\\x.txt"},
        {"C:\\base\\", "x.txt", "C:\\base\\x.txt"},
        {"C:\\base", "C:", "C:\\base\\C:"},
        {"C:\\base", "\\x", "C:\\base\\\\x"},
        {"C:\\base", "\\", "C:\\base\\\\"},
        {"", "x.txt", "x.txt"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(MakeAbsolutePath(test.base, test.path), test.expected) << test.base << " + " << test.path;
}

TEST(PathUtils, TempFilesAreNewAndDistinct)
{
    test::TempDrive drive;
    const std::string first = MakeTempFileName();
    const std::string second = MakeTempFileName();
    EXPECT_NE(first, second);
    // MakeTempFileName leaves a file on disk under each name it returns, so the caller has to
    // delete it.
    for (const std::string& name : {first, second}) {
        EXPECT_TRUE(platform::fileExists(name)) << name;
        EXPECT_TRUE(platform::extractFileName(name).starts_with("zzz")) << name;
        EXPECT_TRUE(name.starts_with(GetTempDirectory())) << name;
        platform::deleteFile(name);
    }
}

TEST(PathUtils, TempDirectoryIsTheSystemsOne)
{
    test::TempDrive drive;
    const test::SystemTempFolder tempFolder((drive.root() + "/tmp").c_str());
    test::TempDrive::writeFile(drive.root() + "/tmp/x", "");
    EXPECT_EQ(GetTempDirectory(), platform::pathTextOf(drive.root() + "/tmp") + "\\");
}

TEST(TZipLifecycle, NewComponentHasItsDefaults)
{
    test::ScriptedUi ui;
    const TZip zip(ui);
    EXPECT_TRUE(zip.ShowProgressDialog);
    EXPECT_EQ(zip.AddOptions, 2);
    EXPECT_EQ(zip.ExtractOptions, 1);
    EXPECT_EQ(zip.ZipFileName, "");
    EXPECT_EQ(zip.Password(), "");
    EXPECT_TRUE(zip.FileInfos.empty());
    EXPECT_TRUE(zip.FileSpecs.empty());
    EXPECT_EQ(zip.TempDir, platform::tempDirectory());
    // The closing backslash lets a file name be appended directly.
    EXPECT_EQ(zip.TempDir.back(), '\\');
    EXPECT_EQ(zip.EOCH.Position, 0);
    EXPECT_EQ(zip.EOCH.Signature, 0U);
    EXPECT_FALSE(zip.CancelRequested());
    EXPECT_EQ(zip.ProgressForm(), nullptr);
    EXPECT_EQ(zip.SkipCodeCount(), 0);
}

TEST(TZipLifecycle, PasswordOfAtMost80Characters)
{
    test::ScriptedUi ui;
    TZip zip(ui);
    zip.SetPassword(std::string(80, 'p'));
    EXPECT_EQ(zip.Password(), std::string(80, 'p'));
    try {
        // One character over the limit. The different letter makes it visible below that the
        // rejected password did not replace the old one.
        zip.SetPassword(std::string(81, 'q'));
        ADD_FAILURE();
    } catch (const ZipException& error) {
        EXPECT_STREQ(error.what(), "Passwords must be 80 characters or less.");
    }
    EXPECT_EQ(zip.Password(), std::string(80, 'p'));
    zip.SetPassword("");
    EXPECT_EQ(zip.Password(), "");
}

} // namespace
} // namespace qvn::zip
