/*
 * Builds real trees on a mapped drive, clears them through their drive-letter paths and compares
 * what is left on the host.
 */
#include "transfer/ClearLocalFolder.h"

#include <filesystem>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/TempDrive.h"

namespace qvn::transfer {
namespace {

namespace fs = std::filesystem;
using test::TempDrive;

TEST(ClearLocalFolder, DeletesEveryFileAtEveryDepthAndKeepsFolders)
{
    // The path must work with and without a trailing backslash. Each pass gets a new drive, so the
    // second also starts with a full tree.
    for (const std::string folder : {"C:\\tree", "C:\\tree\\"}) {
        TempDrive drive;
        const fs::path c = drive.mapDrive('C');
        TempDrive::writeFile((c / "tree" / "a.txt").string(), "a");
        TempDrive::writeFile((c / "tree" / "sub" / "b.txt").string(), "b");
        TempDrive::writeFile((c / "tree" / "sub" / "deeper" / ".hidden").string(), "h");
        TempDrive::writeFile((c / "tree" / "sub" / "locked.txt").string(), "r");
        ::chmod((c / "tree" / "sub" / "locked.txt").c_str(), 0444);
        fs::create_directories(c / "tree" / "empty");
        // Files outside the tree, one reached through a linked folder.
        TempDrive::writeFile((c / "outside" / "keep.txt").string(), "k");
        fs::create_directory_symlink(c / "outside", c / "tree" / "link");

        clearLocalFolder(folder);

        std::vector<std::string> left;
        // The walk does not enter linked folders, so keep.txt needs its own check below.
        for (auto it = fs::recursive_directory_iterator(c / "tree"); it != fs::recursive_directory_iterator(); ++it)
            left.push_back(it->path().lexically_relative(c / "tree").string());
        std::sort(left.begin(), left.end());
        // On Linux, deleting a file depends on its folder's permissions, not its own. That
        // locked.txt stays therefore shows that its read-only mode is respected, while .hidden
        // gets no such exception.
        EXPECT_EQ(left, (std::vector<std::string>{"empty", "link", "sub", "sub/deeper", "sub/locked.txt"})) << folder;
        EXPECT_TRUE(fs::exists(c / "outside" / "keep.txt"));
    }
}

TEST(ClearLocalFolder, AMissingFolderIsNoError)
{
    TempDrive drive;
    drive.mapDrive('C');
    // Two cases differ here: a missing folder on a mapped letter, and a letter with no mapping.
    EXPECT_NO_THROW(clearLocalFolder("C:\\nowhere"));
    EXPECT_NO_THROW(clearLocalFolder("Q:\\unmapped"));
}

} // namespace
} // namespace qvn::transfer
