#include <gtest/gtest.h>

#include "main/Commands.h"
#include "support/TempDrive.h"

namespace qvn::commands {
namespace {

// Regression: "qvnlink send c:/report.pdf" stored "/report.pdf" in the
// server's root; a path text from the command line reads "/" as "\".
TEST(PathTextArgument, SlashesOfAPathTextAreBackslashes)
{
    test::TempDrive drive;
    const std::string c = drive.mapDrive('C');
    EXPECT_EQ(pathTextArgument("c:/report.pdf"), "c:\\report.pdf");
    EXPECT_EQ(pathTextArgument("C:\\data/q1.zip"), "C:\\data\\q1.zip");
    EXPECT_EQ(pathTextArgument(c + "/data/q1.zip"), "C:\\data\\q1.zip");
}

} // namespace
} // namespace qvn::commands
