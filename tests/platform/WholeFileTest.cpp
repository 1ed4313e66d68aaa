/*
 * Writes files by their Windows path on a mapped drive D and inspects the outcome by the host
 * path. Both a successful and a failed write must leave no extra entry in the folder, which the
 * tests check by counting its entries.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Error.h"
#include "platform/WholeFile.h"
#include "support/TempDrive.h"

namespace qvn::platform {
namespace {

std::size_t entriesIn(const std::string& hostFolder)
{
    // Counts direct entries only; a subfolder counts as one, whatever it holds.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(hostFolder),
                                                  std::filesystem::directory_iterator()));
}

TEST(WholeFile, CreatesAndReplaces)
{
    test::TempDrive temp;
    const std::string d = temp.mapDrive('D');
    std::filesystem::create_directory(d + "/tmp");
    writeFileWhole("D:\\tmp\\qzver.txt", "first\r\nversion");
    EXPECT_EQ(test::TempDrive::readFile(d + "/tmp/qzver.txt"), "first\r\nversion");
    // Another spelling of the same file: other letter case, a ".." step and a doubled backslash.
    // It must replace the first file, and the empty text must leave it with no bytes.
    writeFileWhole("d:\\TMP\\..\\tmp\\\\qzver.txt", "");
    EXPECT_EQ(test::TempDrive::readFile(d + "/tmp/qzver.txt"), "");
    EXPECT_EQ(entriesIn(d + "/tmp"), 1u) << "a temporary file was left behind";
}

TEST(WholeFile, FailureLeavesNothingBehind)
{
    test::TempDrive temp;
    const std::string d = temp.mapDrive('D');
    try {
        writeFileWhole("D:\\tmp\\qzver.txt", "data");
        FAIL() << "wrote into a missing folder";
    } catch (const FileError& error) {
        EXPECT_STREQ(error.what(), "Cannot create file \"D:\\tmp\\qzver.txt\". No such file or directory");
    }
    // The missing folder "tmp" must not have been created either.
    EXPECT_EQ(entriesIn(d), 0u);

    // A folder in the file's place cannot be replaced: it stays, with no
    // temporary file beside it.
    std::filesystem::create_directories(d + "/tmp/qzver.txt");
    EXPECT_THROW(writeFileWhole("D:\\tmp\\qzver.txt", "data"), FileError);
    EXPECT_TRUE(std::filesystem::is_directory(d + "/tmp/qzver.txt"));
    EXPECT_EQ(entriesIn(d + "/tmp"), 1u);
}

} // namespace
} // namespace qvn::platform
