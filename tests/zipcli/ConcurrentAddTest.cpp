// Two real qvnzip adds into one archive at once, round after round: every
// file of both runs ends in the archive, or a run fails with its reason and
// the archive holds everything of the run that succeeded and of the rounds
// before. Nothing is ever lost with exit status 0.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "platform/FileSystem.h"
#include "support/ScriptedUi.h"
#include "support/TempDrive.h"
#include "zip/TZip.h"
#include "zipcli/ZipCommands.h"

namespace qvn::zipcli {
namespace {

using test::TempDrive;

constexpr int Rounds = 12;

class ConcurrentAdd : public ::testing::Test {
protected:
    // The names of the archive's entries, as the component reads them.
    std::set<std::string> entries()
    {
        test::ScriptedUi ui;
        zip::TZip zip(ui);
        zip.OpenZipFile(platform::pathTextOf(root + "/shared.zip"));
        std::set<std::string> names;
        for (const zip::TFileInfo& info : zip.FileInfos)
            names.insert(info.FileName);
        return names;
    }

    // A folder of this round's files for one run: a larger one, so that the
    // runs overlap for a while, and two small ones. Their names.
    std::set<std::string> writeFolder(const std::string& folder, int round, std::mt19937& random)
    {
        std::string noise(1 << 20, '\0');
        for (char& byte : noise)
            byte = static_cast<char>(random());
        const std::string stem = folder + std::to_string(round);
        TempDrive::writeFile(root + "/" + folder + "/" + stem + ".bin", noise);
        TempDrive::writeFile(root + "/" + folder + "/" + stem + "-1.txt", stem);
        TempDrive::writeFile(root + "/" + folder + "/" + stem + "-2.txt", stem + stem);
        return {stem + ".bin", stem + "-1.txt", stem + "-2.txt"};
    }

    // Both adds started at once; each run's exit status and error output.
    void addBothAtOnce(int statuses[2], std::string errors[2])
    {
        const std::string command = "exec </dev/null >/dev/null; cd '" + root + "' || exit 1; export PATH='" +
                                    platform::executableDirectory() +
                                    "':$PATH QVNLINK_CONFIG=/nonexistent/qvnlink.ini; "
                                    "(qvnzip add shared.zip --base a 2>a.err; echo $? >a.status) & "
                                    "(qvnzip add shared.zip --base b 2>b.err; echo $? >b.status) & wait";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        for (int run = 0; run < 2; ++run) {
            const std::string name = run == 0 ? "a" : "b";
            statuses[run] = std::stoi(TempDrive::readFile(root + "/" + name + ".status"));
            errors[run] = TempDrive::readFile(root + "/" + name + ".err");
        }
    }

    TempDrive drive;
    std::string root = drive.root();
};

TEST_F(ConcurrentAdd, EveryFileOfBothRunsEndsInTheArchiveOrARunSaysWhyItFailed)
{
    std::mt19937 random(20);
    std::set<std::string> expected;
    int bothAdded = 0;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::set<std::string> files[2] = {writeFolder("a", round, random), writeFolder("b", round, random)};
        int statuses[2] = {-1, -1};
        std::string errors[2];
        addBothAtOnce(statuses, errors);
        for (int run = 0; run < 2; ++run) {
            if (statuses[run] == AllProcessed) {
                expected.insert(files[run].begin(), files[run].end());
                continue;
            }
            EXPECT_EQ(statuses[run], Failed) << errors[run];
            EXPECT_NE(errors[run].find("archive in use by another run"), std::string::npos) << errors[run];
        }
        bothAdded += statuses[0] == AllProcessed && statuses[1] == AllProcessed;
        const std::set<std::string> names = entries();
        for (const std::string& name : expected)
            EXPECT_TRUE(names.contains(name)) << name << " lost";
        EXPECT_EQ(names.size(), expected.size());
        for (const char* folder : {"a", "b"})
            std::filesystem::remove_all(root + "/" + folder);
    }
    EXPECT_GT(bothAdded, 0) << "the second add waits for the first";
    EXPECT_EQ(TempDrive::namesIn(root).count("shared.zip.lock"), 0U);
}

} // namespace
} // namespace qvn::zipcli
