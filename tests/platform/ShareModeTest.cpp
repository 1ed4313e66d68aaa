#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "support/ChildProcess.h"
#include "support/TempDrive.h"

namespace qvn::platform {
namespace {

using test::TempDrive;

const std::string sharingViolation = "The process cannot access the file because it is being used by another process.";

// A second process that opens a file with an access and share mode and holds
// it open until it is released. It runs with the default drive map, so it is
// given the file's path text under that map.
class HolderProcess {
public:
    HolderProcess(const std::string& pathText, Access access, Share share)
        : child_({test::helperProgram("share_holder"), DriveMap().toPathText(*hostPathOf(pathText)),
                  std::to_string(static_cast<int>(access)), std::to_string(static_cast<int>(share))}),
          holding_(child_.readLine() == "y")
    {
    }

    bool holding() const { return holding_; }

private:
    test::ChildProcess child_;
    bool holding_;
};

struct ModePair {
    Access heldAccess;
    Share heldShare;
    Access access;
    Share share;
    bool opens;
};

// Whether an open of this process beside the holder's succeeds; a refusal
// must be the sharing violation.
bool opensBeside(const std::string& pathText, Access access, Share share)
{
    try {
        File::open(pathText, access, share);
        return true;
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + pathText + "\". " + sharingViolation);
        EXPECT_EQ(error.systemCode(), EBUSY);
        return false;
    }
}

class ShareModeTest : public ::testing::Test {
protected:
    void SetUp() override { TempDrive::writeFile(drive_.mapDrive('C') + "/held.txt", "held content"); }

    TempDrive drive_;
    const std::string file_ = "C:\\held.txt";
};

TEST_F(ShareModeTest, SecondProcessHonoursTheHoldersShareModeAndAccess)
{
    using enum Access;
    using enum Share;
    const ModePair cases[] = {
        // "no sharing" keeps everyone out.
        {Read, Exclusive, Read, DenyNone, false},
        {Read, Exclusive, Write, DenyNone, false},
        {ReadWrite, Exclusive, Read, DenyWrite, false},
        // "deny write": readers are welcome unless they deny the holder's access.
        {Read, DenyWrite, Read, DenyWrite, true},
        {Read, DenyWrite, Read, DenyNone, true},
        {Read, DenyWrite, Write, DenyNone, false},
        {Read, DenyWrite, ReadWrite, DenyNone, false},
        {Read, DenyWrite, Read, Exclusive, false},
        {Read, DenyWrite, Read, DenyRead, false},
        // A writer holding the file: a new open may not deny writing.
        {Write, DenyNone, Read, DenyWrite, false},
        {Write, DenyNone, Read, DenyNone, true},
        {Write, DenyNone, Write, DenyRead, true},
        {ReadWrite, DenyNone, ReadWrite, DenyNone, true},
        // "deny read".
        {Read, DenyRead, Write, DenyNone, true},
        {Read, DenyRead, Read, DenyNone, false},
        {Write, DenyRead, Write, DenyNone, true},
        {Write, DenyRead, Read, DenyNone, false},
        {Read, DenyNone, Read, Exclusive, false},
    };
    for (const ModePair& c : cases) {
        const HolderProcess holder(file_, c.heldAccess, c.heldShare);
        ASSERT_TRUE(holder.holding());
        EXPECT_EQ(opensBeside(file_, c.access, c.share), c.opens)
            << "held " << static_cast<int>(c.heldAccess) << "/" << static_cast<int>(c.heldShare) << ", opened "
            << static_cast<int>(c.access) << "/" << static_cast<int>(c.share);
    }
}

TEST_F(ShareModeTest, HolderInThisProcessKeepsTheSecondProcessOut)
{
    {
        const File held = File::open(file_, Access::Read, Share::Exclusive);
        const HolderProcess other(file_, Access::Read, Share::DenyWrite);
        EXPECT_FALSE(other.holding());
    }
    const HolderProcess other(file_, Access::Read, Share::DenyWrite);
    EXPECT_TRUE(other.holding());
}

TEST_F(ShareModeTest, RefusedCreationLeavesTheHeldFileIntact)
{
    const HolderProcess holder(file_, Access::Read, Share::DenyWrite);
    ASSERT_TRUE(holder.holding());
    try {
        File::open(file_, Access::Write, Share::Exclusive, Disposition::CreateAlways);
        FAIL() << "created over a held file";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file \"" + file_ + "\". " + sharingViolation);
    }
    EXPECT_EQ(TempDrive::readFile(drive_.host(file_)), "held content");
    EXPECT_FALSE(deleteFile(file_));
    EXPECT_EQ(errno, EBUSY);
    // A copy only reads its source, which "deny write" allows.
    EXPECT_TRUE(copyFile(file_, "C:\\copy.txt", false));
}

TEST_F(ShareModeTest, ReleasedFileOpensAgain)
{
    {
        const HolderProcess holder(file_, Access::ReadWrite, Share::Exclusive);
        ASSERT_TRUE(holder.holding());
        EXPECT_FALSE(opensBeside(file_, Access::Read, Share::DenyNone));
    }
    EXPECT_TRUE(opensBeside(file_, Access::ReadWrite, Share::Exclusive));
    EXPECT_TRUE(deleteFile(file_));
}

} // namespace
} // namespace qvn::platform
