// Extraction never writes outside the destination (links and set-id files:
// PosixFileSystemTest.cpp).
#include <gtest/gtest.h>

#include "HostileNames.h"

namespace qvn::test {
namespace {

using Lines = std::vector<std::string>;


TEST_F(HostileNames, NamesLeavingTheDestinationAreRefused)
{
    // The backslash name is escaped twice, once for C++ and once for the Python script, so the
    // entry is ..\back.txt; mode 0 marks it as made on MS-DOS, where that backslash climbs a
    // folder.
    makeArchive({{"../evil.txt", 0100644},
                 {"/abs.txt", 0100644},
                 {"C:/drive.txt", 0100644},
                 {"sub/../../up.txt", 0100644},
                 {"..\\\\back.txt", 0},
                 {"CON", 0100644},
                 {"dir/aux.txt", 0100644},
                 {"ok.txt", 0100644}});
    ScriptedCallback cb;
    EXPECT_EQ(extractAll(cb), 1);
    EXPECT_EQ(cb.skips(), (Lines{"../evil.txt:7", "/abs.txt:7", "C:/drive.txt:7", "sub/../../up.txt:7",
                                 "..\\back.txt:7", "CON:7", "dir/aux.txt:7"}));
    EXPECT_EQ(folderNames(out_), Lines{"ok.txt"});
    // A name that climbed out of C:\out would land beside it, so the root must show nothing new.
    EXPECT_EQ(folderNames("C:\\"), (Lines{"out", "src", "zip"}));
}

} // namespace
} // namespace qvn::test
