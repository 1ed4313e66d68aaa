// Reruns of a backup keep everything, each folder once (the names only a
// POSIX file system holds: PosixFileSystemTest.cpp).
#include <gtest/gtest.h>

#include "BackupRoundTrip.h"

namespace qvn::test {
namespace {

using Lines = std::vector<std::string>;

// The update lookup compared a folder's old name without its "/" with the
// new one with it: every rerun added each folder again.
TEST_F(BackupRoundTrip, RerunsStoreEachFolderOnce)
{
    write(src_ + "sub\\deeper\\c.txt", "c");
    write(src_ + "top.txt", "t");
    for (int run = 0; run < 3; ++run) {
        ScriptedCallback cb;
        addEverything(cb);
    }
    EXPECT_EQ(entries(), (Lines{"sub/", "sub/deeper/", "sub/deeper/c.txt", "top.txt"}));
}

} // namespace
} // namespace qvn::test
