#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/LockFile.h"
#include "support/ChildProcess.h"
#include "support/TempDrive.h"

// The lock file that keeps two adds of one archive apart: one holder at a
// time, across processes; released (and the file gone) when the holder lets
// go or ends, killed too.
namespace qvn::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDrive;

class LockFileTest : public ::testing::Test {
protected:
    std::string host(const std::string& name) const { return c_ + "/" + name; }

    TempDrive drive_;
    std::string c_ = drive_.mapDrive('C');
    const std::string lock_ = "C:\\a.zip.lock";
};

// A second process that takes the lock and holds it until it is killed.
// It runs with the default drive map, so it is given the host path's text.
class LockHolder {
public:
    explicit LockHolder(const std::string& pathText)
        : child_({test::helperProgram("share_holder"), DriveMap().toPathText(*hostPathOf(pathText)), "lock"}),
          holding_(child_.readLine() == "y")
    {
    }

    bool holding() const { return holding_; }

private:
    test::ChildProcess child_;
    bool holding_;
};

TEST_F(LockFileTest, OneHolderAtATime)
{
    {
        std::optional<LockFile> first = LockFile::tryTake(lock_);
        ASSERT_TRUE(first);
        EXPECT_TRUE(fs::exists(host("a.zip.lock")));
        EXPECT_FALSE(LockFile::tryTake(lock_)) << "held";
        std::optional<LockFile> moved = std::move(first);
        EXPECT_FALSE(LockFile::tryTake(lock_)) << "held by the moved lock";
    }
    EXPECT_FALSE(fs::exists(host("a.zip.lock"))) << "removed on release";
    EXPECT_TRUE(LockFile::tryTake(lock_));
    EXPECT_TRUE(LockFile::tryTake("C:\\b.zip.lock")) << "each file its own lock";
}

// A holder killed before it let go: its lock goes with it, and a lock file it
// left behind is taken over.
TEST_F(LockFileTest, AHolderThatEndsLetsGo)
{
    {
        LockHolder holder(lock_);
        ASSERT_TRUE(holder.holding());
        EXPECT_FALSE(LockFile::tryTake(lock_));
    } // killed
    {
        std::optional<LockFile> taken = LockFile::tryTake(lock_);
        EXPECT_TRUE(taken);
        LockHolder second(lock_);
        EXPECT_FALSE(second.holding());
    }
    TempDrive::writeFile(host("a.zip.lock"), "left behind");
    EXPECT_TRUE(LockFile::tryTake(lock_));
    EXPECT_FALSE(fs::exists(host("a.zip.lock")));
}

TEST_F(LockFileTest, AFolderThatTakesNoFileIsAnError)
{
    EXPECT_THROW(LockFile::tryTake("C:\\missing\\a.zip.lock"), FileError);
    EXPECT_THROW(LockFile::tryTake("Q:\\a.zip.lock"), FileError) << "a drive not mapped";
}

} // namespace
} // namespace qvn::platform
