/*
 * Checks how a disk's number, label and drive type are read and how an archive split over two
 * floppy disks is opened. A test puts a disk in by rewriting the label and the archive under drive
 * A:, and queues in the ScriptedUi the prompts it expects with their answers. A swap given to
 * whileShown plays the user changing the disk before answering, so the queue's order is the order
 * in which the reader has to ask. Labels count disks from 1, the end record counts them from 0.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/ScriptedUi.h"
#include "support/TempDrive.h"
#include "zip/SpanDisk.h"
#include "zip/TZip.h"
#include "zip/ZipException.h"
#include "zip/ZipFixture.h"

namespace qvn::zip {
namespace {

using test::FixtureArchive;
using test::TempDrive;

const std::string InsertDisk1 =
    "Insert [ Disk 1 ] of the Zip file into the floppy drive\nbefore pressing [ OK ] to continue ...";
const std::string InsertDisk2 =
    "Insert [ Disk 2 ] of the Zip file into the floppy drive\nbefore pressing [ OK ] to continue ...";
const std::string LastDiskPrompt = "This is [ Disk 1 ] of a multiple disk Zip file.\nInsert the last disk of the Zip "
                                   "file before pressing [ OK ] to continue ...";

// A floppy drive A: whose disk the test changes: the label and the archive
// file on it.
class FloppyDrive : public ::testing::Test {
protected:
    void insert(const std::string& label, const std::string& archiveBytes)
    {
        TempDrive::writeFile(a + "/.windows-label", label + "\n");
        TempDrive::writeFile(a + "/span.zip", archiveBytes);
    }

    TempDrive drive;
    // Must stay below drive: members are initialized in this order, and mapDrive needs a finished
    // drive.
    std::string a = drive.mapDrive('A', platform::DriveType::Removable);
    test::ScriptedUi ui;
};

TEST_F(FloppyDrive, DiskNumberFromTheLabel)
{
    // The number counts only after "PKBACK# " in exactly this case and spacing, and at most three
    // characters of it are read: "PKBACK# 0123" gives 012, so 12. The other labels give 0.
    const struct {
        const char* label;
        std::int32_t disk;
    } cases[] = {
        {"PKBACK# 003", 3}, {"PKBACK# 3", 3},   {"PKBACK# x03", 0}, {"PKBACK# 000", 0},
        {"PKBACK#003", 0},  {"pkback# 003", 0}, {"PKBACK# 0123", 12}, {"BACKUP", 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        insert(test.label, "x");
        EXPECT_EQ(GetSpanDiskNumber("A:\\span.zip"), test.disk);
    }
    EXPECT_EQ(GetSpanDiskNumber("A:\\missing.zip"), 0);

    const std::string c = drive.mapDrive('C');
    TempDrive::writeFile(c + "/.windows-label", "PKBACK# 003\n");
    TempDrive::writeFile(c + "/span.zip", "x");
    EXPECT_EQ(GetSpanDiskNumber("C:\\span.zip"), 0) << "not a removable drive";
}

TEST_F(FloppyDrive, VolumeLabelAndDriveType)
{
    insert("PKBACK# 001", "x");
    std::string label;
    EXPECT_TRUE(GetVolumeLabel("A:", label));
    EXPECT_EQ(label, "PKBACK# 001");
    EXPECT_EQ(GetDriveTypeOfFile("A:\\span.zip"), platform::DriveType::Removable);
    EXPECT_EQ(GetDriveTypeOfFile(""), platform::DriveType::NoRootDir);
    // The label still holds "PKBACK# 001" here, so the empty text below shows that a failed call
    // clears it.
    std::filesystem::remove_all(a);
    EXPECT_FALSE(GetVolumeLabel("A:", label)) << "no medium";
    EXPECT_EQ(label, "");
}

TEST_F(FloppyDrive, RequestSpanDiskAsksUntilTheDiskIsIn)
{
    insert("PKBACK# 002", "x");
    EXPECT_TRUE(RequestSpanDisk(ui, "A:\\span.zip", 2));
    EXPECT_TRUE(ui.messages().empty());

    // Disk 2 is still in the drive when the first prompt is answered, so OK alone is not enough
    // and the same prompt comes again.
    ui.expectMessage(InsertDisk1, ui::Answer::Ok)
        .expectMessage(InsertDisk1, ui::Answer::Ok)
        .whileShown([this] { insert("PKBACK# 001", "x"); });
    EXPECT_TRUE(RequestSpanDisk(ui, "A:\\span.zip", 1));
    ASSERT_EQ(ui.messages().size(), 2U);
    EXPECT_EQ(ui.messages()[0].buttons, ui::Buttons::OkCancel);
    EXPECT_EQ(ui.messages()[0].icon, ui::Icon::Information);
    EXPECT_EQ(ui.messages()[0].caption, "qvnlink");

    ui.expectMessage(InsertDisk2, ui::Answer::Cancel);
    EXPECT_FALSE(RequestSpanDisk(ui, "A:\\span.zip", 2));
}

// Two disks: the first holds the entries' data and the start of the central
// directory, the second the rest of it and the end record.
struct SpannedArchive {
    SpannedArchive()
    {
        const FixtureArchive whole{{{"one.txt", "first"}, {"two/2.txt", "second"}}};
        const std::string all = whole.bytes();
        const std::string central = whole.centralDirectory();
        // 22 bytes is an end record without a comment. The local entries take 42 + 45 = 87 bytes
        // and the directory 53 + 55 = 108, so centralStart is 87.
        const std::size_t centralStart = all.size() - 22 - central.size();
        // The fixed part of a directory header plus the 7 characters of "one.txt": the cut falls
        // exactly between the two headers.
        const std::size_t firstHeader = 46 + 7;
        disk1 = all.substr(0, centralStart + firstHeader);
        FixtureArchive tail = whole;
        tail.thisDisk = 1;
        tail.centralDirDisk = 0;
        // Made from both entries, the record states 2 entries and 108 directory bytes, although
        // this disk holds only the last 55 of them.
        disk2 = central.substr(firstHeader) + tail.endRecord(static_cast<std::uint32_t>(centralStart));
    }
    std::string disk1;
    std::string disk2;
};

TEST_F(FloppyDrive, SpannedArchiveIsReadDiskByDisk)
{
    const SpannedArchive span;
    insert("PKBACK# 001", span.disk1);
    // Disk 1 has no end record, so the last disk is asked for. Its record puts the start of the
    // directory on disk 0, the one labelled 001, and the second header then lies beyond the end of
    // that disk.
    ui.expectMessage(LastDiskPrompt, ui::Answer::Ok)
        .whileShown([&] { insert("PKBACK# 002", span.disk2); })
        .expectMessage(InsertDisk1, ui::Answer::Ok)
        .whileShown([&] { insert("PKBACK# 001", span.disk1); })
        .expectMessage(InsertDisk2, ui::Answer::Ok)
        .whileShown([&] { insert("PKBACK# 002", span.disk2); });
    TZip zip(ui);
    zip.OpenZipFile("A:\\span.zip");
    ASSERT_EQ(zip.FileInfos.size(), 2U);
    EXPECT_EQ(zip.FileInfos[0].FileName, "one.txt");
    EXPECT_EQ(zip.FileInfos[1].FileName, "two\\2.txt");
    EXPECT_EQ(zip.EOCH.ThisDiskNumber, 1);
}

TEST_F(FloppyDrive, CancelledDiskPrompts)
{
    const SpannedArchive span;
    {
        SCOPED_TRACE("last disk not inserted: open, empty directory");
        insert("PKBACK# 001", span.disk1);
        ui.expectMessage(LastDiskPrompt, ui::Answer::Cancel);
        TZip zip(ui);
        zip.OpenZipFile("A:\\span.zip");
        EXPECT_TRUE(zip.FileInfos.empty());
        EXPECT_EQ(zip.ZipFileName, "A:\\span.zip");
    }
    {
        SCOPED_TRACE("first disk not inserted for the directory: open, empty directory");
        // With the last disk in from the start, the end record is found without a prompt, so
        // TotalEntries is 2 though no directory header is read.
        insert("PKBACK# 002", span.disk2);
        ui.expectMessage(InsertDisk1, ui::Answer::Cancel);
        TZip zip(ui);
        zip.OpenZipFile("A:\\span.zip");
        EXPECT_TRUE(zip.FileInfos.empty());
        EXPECT_EQ(zip.EOCH.TotalEntries, 2);
    }
    {
        SCOPED_TRACE("second disk not inserted during the walk: error");
        insert("PKBACK# 002", span.disk2);
        // The cancel comes after the first header could be read, yet no partial list may remain.
        ui.expectMessage(InsertDisk1, ui::Answer::Ok)
            .whileShown([&] { insert("PKBACK# 001", span.disk1); })
            .expectMessage(InsertDisk2, ui::Answer::Cancel);
        TZip zip(ui);
        EXPECT_THROW(zip.OpenZipFile("A:\\span.zip"), ZipException);
        EXPECT_TRUE(zip.FileInfos.empty());
    }
}

TEST_F(FloppyDrive, UnlabelledDiskWithoutEndRecordIsNoArchive)
{
    // No prompt is queued: without a disk number in the label, a missing end record is an error at
    // once, not a request for the last disk.
    insert("", "no archive here");
    TZip zip(ui);
    try {
        zip.OpenZipFile("A:\\span.zip");
        ADD_FAILURE();
    } catch (const ZipException& error) {
        EXPECT_STREQ(error.what(), "\"A:\\span.zip\"\nis not a valid Zip file.");
    }
}

} // namespace
} // namespace qvn::zip
