/*
 * Opens files by path text with a chosen access, share mode and disposition, and checks what the
 * resulting object does until it is closed or moved from. Content is verified through the host
 * path behind C:, once the handle has been released. Failed opens pass through one helper that
 * turns the exception into a message and an error code, so each case is a comparison of pairs. The
 * last tests cover ownership of the descriptor, in moves and in programs started by this one.
 */
#include "platform/File.h"

#ifndef _WIN32
#include <fcntl.h>
#endif
#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "support/TempDrive.h"

namespace qvn::platform {
namespace {

using test::TempDrive;

class FileTest : public ::testing::Test {
protected:
    void SetUp() override { c_ = drive_.mapDrive('C'); }

    // The message and errno of the FileError an open raises.
    static std::pair<std::string, int> openFailure(const char* text, Access access, Share share, Disposition disposition)
    {
        try {
            // The returned File is discarded and closes at once, so an unexpected success leaves
            // nothing open and ends in the "opened" result below, which no expected failure
            // equals.
            File::open(text, access, share, disposition);
        } catch (const FileError& error) {
            EXPECT_EQ(error.entry(), text);
            return {error.what(), error.systemCode()};
        }
        return {"opened", 0};
    }

    TempDrive drive_;
    std::string c_;
};

TEST_F(FileTest, ReadsWritesSeeksAndTruncates)
{
    File file = File::open("C:\\f.bin", Access::ReadWrite, Share::Exclusive, Disposition::CreateNew);
    file.write("hello world", 11);
    EXPECT_EQ(file.size(), 11);
    EXPECT_EQ(file.position(), 11);
    EXPECT_EQ(file.seek(6), 6);
    char buffer[16] = {};
    // From position 6 only 5 of the 11 bytes remain, so a request for 16 returns 5; a short read
    // at the end is no error.
    EXPECT_EQ(file.read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::string(buffer, 5), "world");
    // Offsets from the end are added to the size: 11 - 5 = 6. The next seek adds 1 to that
    // position and gives 7.
    EXPECT_EQ(file.seek(-5, SeekFrom::End), 6);
    EXPECT_EQ(file.seek(1, SeekFrom::Current), 7);
    file.truncate(5);
    file.sync();
    EXPECT_EQ(file.size(), 5);
    // Gives up the exclusive hold before the content is read back through the host path.
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(TempDrive::readFile(c_ + "/f.bin"), "hello");
}

TEST_F(FileTest, DispositionsCreateTruncateOrKeep)
{
    TempDrive::writeFile(c_ + "/f.txt", "old");
    // OpenAlways keeps the content and starts at offset 0, so one byte turns "old" into "Nld". The
    // temporary File closes at the end of the statement.
    File::open("C:\\f.txt", Access::Write, Share::Exclusive, Disposition::OpenAlways).write("N", 1);
    EXPECT_EQ(TempDrive::readFile(c_ + "/f.txt"), "Nld");
    // Nothing is written: opening with CreateAlways is enough to empty the file.
    File::open("C:\\f.txt", Access::Write, Share::Exclusive, Disposition::CreateAlways);
    EXPECT_EQ(TempDrive::readFile(c_ + "/f.txt"), "");
    File::open("C:\\new.txt", Access::Write, Share::Exclusive, Disposition::OpenAlways);
    EXPECT_TRUE(std::filesystem::exists(c_ + "/new.txt"));
}

TEST_F(FileTest, OpenFailuresNameTheFileAndTheReason)
{
    TempDrive::writeFile(c_ + "/ro.txt", "keep");
    TempDrive::makeReadOnly(c_ + "/ro.txt");
    std::filesystem::create_directories(c_ + "/folder");

    using Result = std::pair<std::string, int>;
    // The verb follows the disposition: OpenExisting reports "Cannot open", while CreateNew and
    // CreateAlways report "Cannot create".
    EXPECT_EQ(openFailure("C:\\missing.txt", Access::Read, Share::DenyWrite, Disposition::OpenExisting),
              (Result{"Cannot open file \"C:\\missing.txt\". No such file or directory", ENOENT}));
    EXPECT_EQ(openFailure("C:\\ro.txt", Access::Read, Share::DenyWrite, Disposition::CreateNew),
              (Result{"Cannot create file \"C:\\ro.txt\". File exists", EEXIST}));
    // A read-only file stays closed to writers, root or not.
    EXPECT_EQ(openFailure("C:\\ro.txt", Access::ReadWrite, Share::DenyNone, Disposition::OpenExisting),
              (Result{"Cannot open file \"C:\\ro.txt\". Permission denied", EACCES}));
    EXPECT_EQ(openFailure("C:\\ro.txt", Access::Write, Share::Exclusive, Disposition::CreateAlways),
              (Result{"Cannot create file \"C:\\ro.txt\". Permission denied", EACCES}));
    // CreateAlways would empty the file, so the refusal has to come before any truncation.
    EXPECT_EQ(TempDrive::readFile(c_ + "/ro.txt"), "keep");
    // Linux itself lets a folder be opened for reading, so EISDIR here depends on a separate check
    // of what was opened.
    EXPECT_EQ(openFailure("C:\\folder", Access::Read, Share::DenyNone, Disposition::OpenExisting),
              (Result{"Cannot open file \"C:\\folder\". Is a directory", EISDIR}));
    EXPECT_EQ(openFailure("C:\\nofolder\\x.txt", Access::Write, Share::Exclusive, Disposition::CreateAlways),
              (Result{"Cannot create file \"C:\\nofolder\\x.txt\". No such file or directory", ENOENT}));
    // Reading still works, which ties the refusals above to the write access and the dispositions.
    EXPECT_NO_THROW(File::open("C:\\ro.txt", Access::Read, Share::DenyWrite));
}

TEST_F(FileTest, MovesItsDescriptor)
{
    File first = File::open("C:\\f.txt", Access::Write, Share::Exclusive, Disposition::CreateNew);
    // Kept for comparison: a move must hand over this very descriptor and not a duplicate with
    // another number.
    const int fd = first.descriptor();
    File second(std::move(first));
    EXPECT_EQ(second.descriptor(), fd);
    EXPECT_EQ(second.pathText(), "C:\\f.txt");
    File third = File::open("C:\\g.txt", Access::Write, Share::Exclusive, Disposition::CreateNew);
    // The target already owns g.txt, so the assignment has to close that file before it takes over
    // the descriptor of f.txt.
    third = std::move(second);
    EXPECT_EQ(third.descriptor(), fd);
    // g.txt was released by the assignment: it opens without a share conflict.
    EXPECT_NO_THROW(File::open("C:\\g.txt", Access::Write, Share::Exclusive));
}

#ifndef _WIN32
// (Windows never hands the program's file handles to the programs it starts.)
TEST_F(FileTest, DescriptorsAreClosedOnExec)
{
    const File file = File::open("C:\\f.txt", Access::Write, Share::Exclusive, Disposition::CreateNew);
    // Without this flag a program started by exec would inherit the descriptor and could keep the
    // file open after this process has closed it.
    EXPECT_NE(::fcntl(file.descriptor(), F_GETFD) & FD_CLOEXEC, 0);
}
#endif

} // namespace
} // namespace qvn::platform
