/*
 * Calls the functions behind the commands directly, without starting a program, and checks the
 * option numbers that flags turn into. The run tests map a temporary folder as drive C, pass a
 * scripted user interface, and look at the result, the report and the current directory. The flag
 * tests need no files: each case changes a fresh flags object and compares the number computed
 * from it. In those numbers each bit is one choice, so an expected value is a sum of powers of
 * two.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "platform/FileSystem.h"
#include "support/ScriptedUi.h"
#include "support/TempDrive.h"
#include "zipcli/OptionFlags.h"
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
    std::ostringstream errors, report;
    EXPECT_EQ(addFiles(ui, {"C:\\a.zip", "C:\\src", 2, 9, {}, {}}, errors, &report), AllProcessed);
    // 2048 + 1024 bytes are 3072, or 3.0 KiB. The rate depends on the machine, so the text is
    // compared at its start and end.
    EXPECT_TRUE(report.str().starts_with("2 files  3.0 KiB  ")) << report.str();
    EXPECT_TRUE(report.str().ends_with("/s\n")) << report.str();

    // Empties the report so that the next check sees the second run alone. The errors are kept,
    // and the last check covers both runs.
    report.str("");
    EXPECT_EQ(extractFiles(ui, {"C:\\a.zip", "C:\\src", 0, {"a.txt"}, {}}, errors, &report), AllProcessed);
    EXPECT_TRUE(report.str().starts_with("1 file  2.0 KiB  ")) << report.str();
    EXPECT_EQ(errors.str(), "");
}

// The component makes the folder of each run current; qvnzip's runs put it
// back.
TEST(ZipCommands, RunsLeaveTheCurrentDirectoryAsItWas)
{
    test::TempDrive drive;
    const std::string c = drive.mapDrive('C');
    test::TempDrive::writeFile(c + "/src/a.txt", "a");
    std::filesystem::create_directories(c + "/out");
    // Differs from the folders the runs work in, src and out, so a run that did not restore it
    // would be noticed.
    ASSERT_TRUE(platform::setCurrentDir("C:\\"));
    test::ScriptedUi ui;
    std::ostringstream errors, out;
    EXPECT_EQ(addFiles(ui, {"C:\\a.zip", "C:\\src", 2, 9, {}, {}}, errors, nullptr), AllProcessed);
    EXPECT_EQ(platform::getCurrentDir(), "C:\\") << "after the add";
    EXPECT_EQ(extractFiles(ui, {"C:\\a.zip", "C:\\out", 0, {}, {}}, errors, nullptr), AllProcessed);
    EXPECT_EQ(platform::getCurrentDir(), "C:\\") << "after the extract";
    EXPECT_EQ(testArchive(ui, {"C:\\a.zip", {}, {}, {}}, out), AllProcessed);
    EXPECT_EQ(platform::getCurrentDir(), "C:\\") << "after the test";
}

// Each case names the flags given and the option bits they come to.
template <typename Flags>
struct FlagCase {
    // Changes flags that start with their defaults, so a case names just what differs.
    std::function<void(Flags&)> give;
    int expected;
};

TEST(OptionFlags, AddFlagsSetAndClearTheirBits)
{
    // The default 24 is 8 + 16. Recursing adds 4 to give 28, and update adds 2 to give 26. Options
    // given as a number replace the default: 4 with junkPaths loses its bit and gives 0.
    const FlagCase<AddFlags> cases[] = {
        {[](AddFlags&) {}, 24}, // names with folders, folder entries, entries replaced
        {[](AddFlags& f) { f.recurse = true; }, 28},
        {[](AddFlags& f) { f.update = true; }, 26},
        {[](AddFlags& f) { f.options = 2, f.freshen = true; }, 1}, // bit 0 freshens only without bit 1
        {[](AddFlags& f) { f.noDirEntries = true; }, 8},
        {[](AddFlags& f) { f.hidden = f.latestTime = true; }, 24 | 64 | 128},
        {[](AddFlags& f) { f.junkPaths = true; }, 16}, // no folder parts: bits 2 and 3 clear
        {[](AddFlags& f) { f.options = 4, f.junkPaths = true; }, 0},
        {[](AddFlags& f) { f.options = 255; }, 255}, // the bits as given
    };
    for (const auto& test : cases) {
        AddFlags flags;
        test.give(flags);
        EXPECT_EQ(addOptionsOf(flags), test.expected) << test.expected;
    }
}

TEST(OptionFlags, ExtractFlagsChooseWhatHappensToExistingFiles)
{
    // Here 16 recreates folders and 8 asks. A choice takes the place of the 8: never gives 16 + 4
    // = 20, update 16 + 1 = 17. Junking paths removes the 16, so 17 becomes 1.
    const FlagCase<ExtractFlags> cases[] = {
        {[](ExtractFlags&) {}, 24}, // folders recreated; asked before overwriting
        {[](ExtractFlags& f) { f.overwrite = true; }, 16},
        {[](ExtractFlags& f) { f.never = true; }, 20},
        {[](ExtractFlags& f) { f.update = true; }, 17},
        {[](ExtractFlags& f) { f.freshen = true; }, 18},
        {[](ExtractFlags& f) { f.junkPaths = true; }, 8},
        {[](ExtractFlags& f) { f.options = 17, f.junkPaths = true; }, 1},
        {[](ExtractFlags& f) { f.options = 15, f.never = true; }, 4}, // the choice replaces bits 0 to 3
    };
    for (const auto& test : cases) {
        ExtractFlags flags;
        test.give(flags);
        EXPECT_EQ(extractOptionsOf(flags), test.expected) << test.expected;
    }
}

} // namespace
} // namespace qvn::zipcli
