#include <gtest/gtest.h>

#include <sstream>

#include "support/ScriptedUi.h"
#include "support/TempDrive.h"
#include "zipcli/ZipCommands.h"

namespace qvn::zipcli {
namespace {

TEST(ZipCommands, RunsCloseWithTheirRate)
{
    test::TempDrive drive;
    const std::string c = drive.mapDrive('C');
    test::TempDrive::writeFile(c + "/src/a.txt", std::string(2048, 'a'));
    test::TempDrive::writeFile(c + "/src/b.txt", std::string(1024, 'b'));
    test::ScriptedUi ui;
    std::ostringstream report;
    std::ostringstream errors;
    EXPECT_EQ(addFiles(ui, {"C:\\a.zip", "C:\\src", 2, {}, {}}, errors, &report), AllProcessed);
    EXPECT_TRUE(report.str().starts_with("2 files  3.0 KiB  ")) << report.str();
    EXPECT_TRUE(report.str().ends_with("/s\n")) << report.str();

    report.str("");
    EXPECT_EQ(extractFiles(ui, {"C:\\a.zip", "C:\\src", 0, {"a.txt"}, {}}, errors, &report), AllProcessed);
    EXPECT_TRUE(report.str().starts_with("1 file  2.0 KiB  ")) << report.str();
    EXPECT_EQ(errors.str(), "");
}

} // namespace
} // namespace qvn::zipcli
