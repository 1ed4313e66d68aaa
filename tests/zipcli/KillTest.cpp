// A kill at any moment of an add, of a cancelled add or of its restore
// leaves the archive byte for byte the old one or the new one, and the lock
// it held is taken over by the next add. The real qvnzip runs as a child
// process and stops itself at a chosen system call (the fault points
// preloaded into it); the test kills it there, or acts and lets it go on.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "platform/FileSystem.h"
#include "support/TempDrive.h"
#include "zipcli/ZipCommands.h"

namespace qvn::zipcli {
namespace {

namespace fs = std::filesystem;
using test::TempDrive;

struct Ending {
    bool killed = false;
    int status = -1;    // the exit status when it ended on its own
    std::string errors; // what it wrote to its error stream
};

// One qvnzip add into backups/a.zip of a folder's files.
struct AddRun {
    std::string faultPoints;
    std::string folder = "old";
    std::vector<std::string> more; // further arguments
    // Called when it stops at a fault point: true lets it go on, false kills it.
    std::function<bool()> atStop;
};

class Kill : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::mt19937 random(11);
        std::string noise(3 << 20, '\0');
        for (char& byte : noise)
            byte = static_cast<char>(random());
        TempDrive::writeFile(root + "/old/kept.bin", noise.substr(0, 2 << 20));
        TempDrive::writeFile(root + "/old/kept.txt", std::string(50000, 'k'));
        TempDrive::writeFile(root + "/src/new.bin", noise.substr(1 << 20));
        TempDrive::writeFile(root + "/src/new.txt", std::string(70000, 'n'));
        fs::create_directories(root + "/backups");
        ASSERT_EQ(add({}).status, 0);
        fs::rename(root + "/backups/a.zip", root + "/old.zip");
        oldBytes = TempDrive::readFile(root + "/old.zip");
        reset();
        ASSERT_EQ(add({}, "src").status, 0);
        newBytes = TempDrive::readFile(root + "/backups/a.zip");
        ASSERT_NE(oldBytes, newBytes);
    }

    // The backup folder as before the add: the old archive alone.
    void reset()
    {
        fs::remove_all(root + "/backups");
        fs::create_directories(root + "/backups");
        fs::copy_file(root + "/old.zip", root + "/backups/a.zip");
    }

    // qvnzip adds a folder's files to backups/a.zip, stopping itself at the
    // fault points; killed when it stops. Every wait is bounded.
    Ending add(const std::string& faultPoints, const std::string& folder = "old")
    {
        return addWith(AddRun{faultPoints, folder, {}, {}});
    }

    Ending addWith(const AddRun& run)
    {
        std::vector<std::string> arguments{"qvnzip", "add", "backups/a.zip", "--base", run.folder};
        arguments.insert(arguments.end(), run.more.begin(), run.more.end());
        return qvnzip(std::move(arguments), run.faultPoints, run.atStop);
    }

    // qvnzip with these arguments in the drive's root, stopping itself at the
    // fault points; atStop says whether it goes on or is killed there.
    Ending qvnzip(std::vector<std::string> arguments, const std::string& faultPoints = {},
                  const std::function<bool()>& atStop = {})
    {
        const std::string qvnzip = platform::executableDirectory() + "/qvnzip";
        const std::string preload = platform::executableDirectory() + "/libqvn_fault_points.so";
        const std::string errors = root + "/errors-" + std::to_string(++runs);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(root.c_str()) != 0)
                ::_exit(126);
            ::setenv("QVNLINK_CONFIG", "/nonexistent/qvnlink.ini", 1);
            ::setenv("LD_PRELOAD", preload.c_str(), 1);
            ::setenv("QVN_FAULT_POINTS", faultPoints.c_str(), 1);
            // Under AddressSanitizer the preloaded library comes first.
            ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
            std::freopen("/dev/null", "r", stdin);
            std::freopen("/dev/null", "w", stdout);
            std::freopen(errors.c_str(), "w", stderr);
            ::execv(qvnzip.c_str(), argv.data());
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(pid, &status, WNOHANG | WUNTRACED);
            if (done == pid && WIFSTOPPED(status) && atStop && atStop()) {
                ::kill(pid, SIGCONT);
                continue;
            }
            if (done == pid && WIFSTOPPED(status)) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return {true, -1, TempDrive::readFile(errors)};
            }
            if (done == pid)
                return {false, WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempDrive::readFile(errors)};
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                ADD_FAILURE() << "qvnzip neither stopped nor ended";
                return {true, -1, {}};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // What a kill leaves: the old or the new archive, and at most the
    // temporary files of the run and the lock it held beside it (never a
    // half-written archive).
    void expectOldOrNew(const std::string& moment)
    {
        const std::string bytes = TempDrive::readFile(root + "/backups/a.zip");
        EXPECT_TRUE(bytes == oldBytes || bytes == newBytes) << moment << ": " << bytes.size() << " bytes";
        for (const auto& entry : fs::directory_iterator(root + "/backups")) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "a.zip" || name == "a.zip.lock" || (name.starts_with("zzz") && name.ends_with(".tmp")))
                << moment << ": " << name;
        }
    }

    // Kills the add at the n-th call of a kind, for every n it reaches.
    int killAtEveryCall(const std::string& call, const std::string& action, const std::string& more = {})
    {
        int killed = 0;
        for (int n = 1; n < 100; ++n) {
            reset();
            const std::string point = call + ":" + std::to_string(n) + ":" + action;
            const Ending ending = add(more.empty() ? point : more + "," + point, "src");
            expectOldOrNew(point);
            if (!ending.killed)
                break;
            ++killed;
        }
        return killed;
    }

    TempDrive drive;
    std::string root = drive.root();
    std::string oldBytes;
    std::string newBytes;
    int runs = 0;
};

TEST_F(Kill, AnyMomentOfAnAddLeavesTheOldOrTheNewArchive)
{
    EXPECT_GE(killAtEveryCall("pwrite", "stop"), 3) << "the engine writes in several pieces";
    killAtEveryCall("write", "stop");
    EXPECT_GE(killAtEveryCall("fsync", "stop"), 1);
    for (const char* action : {"stop", "stop-after"}) {
        EXPECT_GE(killAtEveryCall("link", action), 1) << "the old archive kept beside it";
        EXPECT_GE(killAtEveryCall("renameat", action), 1) << "the new archive renamed into place";
        EXPECT_GE(killAtEveryCall("unlink", action), 1) << "the old archive's second name removed";
    }
    reset();
    EXPECT_EQ(add({}, "src").status, 0);
    expectOldOrNew("uninterrupted");
    EXPECT_TRUE(TempDrive::readFile(root + "/backups/a.zip") == newBytes);
}

// Ctrl-C just before the engine's last answer: the engine puts its new
// archive in place, and the add puts the old one back by a rename.
TEST_F(Kill, AnyMomentOfTheRestoreAfterACancelLeavesTheOldOrTheNewArchive)
{
    const std::string cancel = "fsync:1:interrupt";
    for (const char* action : {"stop", "stop-after"})
        EXPECT_GE(killAtEveryCall("rename", action, cancel), 1) << "the old archive renamed back";
    // A copy over the archive would be caught here, cut short.
    killAtEveryCall("write", "stop", cancel);
    killAtEveryCall("pwrite", "stop", cancel);
    reset();
    EXPECT_EQ(add(cancel, "src").status, Interrupted);
    expectOldOrNew("cancelled");
    EXPECT_TRUE(TempDrive::readFile(root + "/backups/a.zip") == oldBytes);
    EXPECT_EQ(fs::hard_link_count(root + "/backups/a.zip"), 1U);

    // The rename back reaches the disk: the last sync of the run comes after
    // it, when the old archive is in place under its one name again.
    bool restoredAtTheLastSync = false;
    for (int n = 2; n < 100; ++n) {
        reset();
        if (!add(cancel + ",fsync:" + std::to_string(n) + ":stop", "src").killed)
            break;
        restoredAtTheLastSync = TempDrive::readFile(root + "/backups/a.zip") == oldBytes &&
                                fs::hard_link_count(root + "/backups/a.zip") == 1U;
    }
    EXPECT_TRUE(restoredAtTheLastSync);
}

// Where the file system has no links, the old archive is kept as a copy
// beside it: a kill while the copy is made, during the add or during the
// restore after a cancel leaves the old or the new archive all the same.
TEST_F(Kill, WithoutLinksTheOldArchiveIsKeptAsACopy)
{
    const std::string noLinks = "link:1:fail";
    reset();
    ASSERT_TRUE(add(noLinks + ",renameat:1:stop", "src").killed);
    EXPECT_EQ(fs::hard_link_count(root + "/backups/a.zip"), 1U);
    int copies = 0;
    for (const auto& entry : fs::directory_iterator(root + "/backups"))
        copies += entry.path().filename() != "a.zip" && TempDrive::readFile(entry.path().string()) == oldBytes;
    EXPECT_EQ(copies, 1) << "the old archive copied beside it";

    EXPECT_GE(killAtEveryCall("write", "stop", noLinks), 1) << "the copy written";
    killAtEveryCall("pwrite", "stop", noLinks);
    for (const char* action : {"stop", "stop-after"})
        EXPECT_GE(killAtEveryCall("renameat", action, noLinks), 1) << "the new archive renamed into place";
    reset();
    EXPECT_EQ(add(noLinks, "src").status, 0);
    expectOldOrNew("added");
    EXPECT_TRUE(TempDrive::readFile(root + "/backups/a.zip") == newBytes);
    EXPECT_EQ(TempDrive::namesIn(root + "/backups"), std::set<std::string>{"a.zip"});

    // The copy's sync comes first, then the engine's sync of its new archive.
    const std::string cancel = noLinks + ",fsync:2:interrupt";
    for (const char* action : {"stop", "stop-after"})
        EXPECT_GE(killAtEveryCall("rename", action, cancel), 1) << "the copy renamed back";
    reset();
    EXPECT_EQ(add(cancel, "src").status, Interrupted);
    EXPECT_TRUE(TempDrive::readFile(root + "/backups/a.zip") == oldBytes);
    EXPECT_EQ(TempDrive::namesIn(root + "/backups"), std::set<std::string>{"a.zip"});
}

// Regression: two adds into one archive at once lost the files of one of
// them. An add holds the archive's lock from before it reads the archive
// until the archive is in place; a second add waits a bounded time and then
// fails with its reason, the archive untouched. Listings, tests and extracts
// take no lock and read the archive meanwhile. The lock of an add killed
// while it held it is taken over by the next one.
TEST_F(Kill, ASecondAddWaitsForTheLockAndAKilledHoldersLockIsTakenOver)
{
    reset();
    Ending second;
    std::vector<Ending> readers;
    const Ending first = addWith(AddRun{"renameat:1:stop", "src", {}, [&] {
                                        second = addWith(AddRun{{}, "old", {"--lock-wait", "1"}, {}});
                                        fs::create_directories(root + "/out");
                                        for (const char* command : {"list", "test"})
                                            readers.push_back(qvnzip({"qvnzip", command, "backups/a.zip"}));
                                        readers.push_back(qvnzip({"qvnzip", "extract", "backups/a.zip", "-d", "out"}));
                                        return false;
                                    }});
    EXPECT_TRUE(first.killed);
    EXPECT_EQ(second.status, Failed);
    EXPECT_NE(second.errors.find("archive in use by another run"), std::string::npos) << second.errors;
    for (const Ending& reader : readers)
        EXPECT_EQ(reader.status, 0) << reader.errors;
    EXPECT_EQ(TempDrive::readFile(root + "/out/kept.txt"), std::string(50000, 'k')) << "the old archive extracted";
    EXPECT_TRUE(TempDrive::readFile(root + "/backups/a.zip") == oldBytes);
    expectOldOrNew("killed while it held the lock");

    const Ending next = addWith(AddRun{{}, "src", {"--lock-wait", "1"}, {}});
    EXPECT_EQ(next.status, 0) << next.errors;
    EXPECT_TRUE(TempDrive::readFile(root + "/backups/a.zip") == newBytes);
    EXPECT_EQ(TempDrive::namesIn(root + "/backups").count("a.zip.lock"), 0U) << "the lock gone with the add";
}

// Regression: an add renamed its archive over one that another program had
// put in place meanwhile. Right before its rename it checks that the archive
// is still the file it read, and fails rather than replace a newer one.
TEST_F(Kill, AnArchiveReplacedDuringTheAddIsLeftAsTheOtherProgramMadeIt)
{
    const std::string theirs = "another program's archive";
    const auto replace = [&] {
        TempDrive::writeFile(root + "/backups/theirs", theirs);
        fs::rename(root + "/backups/theirs", root + "/backups/a.zip");
        return true;
    };
    for (const char* moment : {"fsync:1:stop", "pwrite:1:stop"}) {
        SCOPED_TRACE(moment);
        reset();
        const Ending ending = addWith(AddRun{moment, "src", {}, replace});
        EXPECT_EQ(ending.status, Failed);
        EXPECT_NE(ending.errors.find("replaced or changed by another program"), std::string::npos) << ending.errors;
        EXPECT_EQ(TempDrive::readFile(root + "/backups/a.zip"), theirs);
        EXPECT_EQ(TempDrive::namesIn(root + "/backups"), std::set<std::string>{"a.zip"});
    }
}

} // namespace
} // namespace qvn::zipcli
