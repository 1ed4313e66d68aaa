// A kill at any moment of an add, of a cancelled add or of its restore
// leaves the archive byte for byte the old one or the new one. The real
// qvnzip runs as a child process and stops itself at a chosen system call
// (the fault points preloaded into it); the test kills it there.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "platform/FileSystem.h"
#include "support/TempDrive.h"

namespace qvn::zipcli {
namespace {

namespace fs = std::filesystem;
using test::TempDrive;

struct Ending {
    bool killed = false;
    int status = -1; // the exit status when it ended on its own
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
        const std::string qvnzip = platform::executableDirectory() + "/qvnzip";
        const std::string preload = platform::executableDirectory() + "/libqvn_fault_points.so";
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
            std::freopen("/dev/null", "w", stderr);
            ::execl(qvnzip.c_str(), "qvnzip", "add", "backups/a.zip", "--base", folder.c_str(), nullptr);
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(pid, &status, WNOHANG | WUNTRACED);
            if (done == pid && WIFSTOPPED(status)) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return {true, -1};
            }
            if (done == pid)
                return {false, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                ADD_FAILURE() << "qvnzip neither stopped nor ended";
                return {true, -1};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // What a kill leaves: the old or the new archive, and at most the
    // temporary files of the run beside it (never a half-written archive).
    void expectOldOrNew(const std::string& moment)
    {
        const std::string bytes = TempDrive::readFile(root + "/backups/a.zip");
        EXPECT_TRUE(bytes == oldBytes || bytes == newBytes) << moment << ": " << bytes.size() << " bytes";
        for (const auto& entry : fs::directory_iterator(root + "/backups")) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "a.zip" || (name.starts_with("zzz") && name.ends_with(".tmp"))) << moment << ": " << name;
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
    EXPECT_EQ(add(cancel, "src").status, 3);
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
    EXPECT_EQ(add(cancel, "src").status, 3);
    EXPECT_TRUE(TempDrive::readFile(root + "/backups/a.zip") == oldBytes);
    EXPECT_EQ(TempDrive::namesIn(root + "/backups"), std::set<std::string>{"a.zip"});
}

} // namespace
} // namespace qvn::zipcli
