/*
 * Writes small archives to a mapped drive C, opens them through the zip component and compares
 * what it lists, keeps and raises with what was written. The cases run from archives it must
 * create, through directories that are hard to find, to files it must refuse, and end with a
 * reread of a changed file. They share one component and one file name, so an opening has to
 * replace what the previous one left behind. A refusal shows as a ZipException with an exact text.
 * A counter on the contents event tells successful openings from failed ones.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Error.h"
#include "support/ScriptedUi.h"
#include "support/TempDrive.h"
#include "zip/TZip.h"
#include "zip/ZipException.h"
#include "zip/ZipFixture.h"

namespace qvn::zip {
namespace {

using test::FixtureArchive;
using test::FixtureEntry;

// An end record alone: the 4-byte signature and 18 zero bytes, 22 in total, with zero entries and
// no comment. The component has to write exactly these bytes when it creates an archive.
const std::string EmptyArchive = std::string("PK\5\6", 4) + std::string(18, '\0');

// Declaration order matters here: the drive exists before C is mapped on it, and the ui before the
// component that is constructed with it. Destruction runs in reverse, so the component goes first.
class DirectoryReader : public ::testing::Test {
protected:
    // The handler checks the sender and counts calls, so a test can tell an opening that raised
    // the event once from one that failed before raising it.
    void SetUp() override
    {
        zip.OnContentsChanged = [this](TZip& sender) {
            EXPECT_EQ(&sender, &zip);
            ++contentsChanged;
        };
    }
    // The path is the same for each call, so a second write replaces the archive that the
    // component may already have listed.
    void write(const std::string& bytes) { test::TempDrive::writeFile(c + "/a.zip", bytes); }
    // Joins the names in directory order with a bar between them, so one comparison covers names,
    // order and count. An empty list gives an empty string.
    std::string names() const
    {
        std::string all;
        for (const TFileInfo& info : zip.FileInfos)
            all += (all.empty() ? "" : "|") + info.FileName;
        return all;
    }
    // The message of the ZipException that opening C:\a.zip raises.
    std::string openingError()
    {
        try {
            zip.OpenZipFile("C:\\a.zip");
        } catch (const ZipException& error) {
            return error.what();
        }
        return "(no error)";
    }

    test::TempDrive drive;
    std::string c = drive.mapDrive('C');
    test::ScriptedUi ui;
    TZip zip{ui};
    int contentsChanged = 0;
};

// The password set beforehand must be gone after the opening. Position is 0 because the end record
// is the whole new file, which differs from the -1 seen when there is no archive.
TEST_F(DirectoryReader, MissingArchiveIsCreatedEmpty)
{
    zip.SetPassword("secret");
    zip.OpenZipFile("C:\\new.zip");
    EXPECT_EQ(test::TempDrive::readFile(c + "/new.zip"), EmptyArchive);
    EXPECT_EQ(zip.ZipFileName, "C:\\new.zip");
    EXPECT_TRUE(zip.FileInfos.empty());
    EXPECT_EQ(zip.EOCH.TotalEntries, 0);
    EXPECT_EQ(zip.EOCH.Position, 0);
    EXPECT_EQ(zip.Password(), "");
    EXPECT_EQ(contentsChanged, 1);
}

// An empty name is no error: the event still fires once and the record keeps its signature, but
// Position is -1 because no record was found in a file.
TEST_F(DirectoryReader, EmptyNameLeavesNoArchive)
{
    zip.OpenZipFile("");
    EXPECT_EQ(zip.ZipFileName, "");
    EXPECT_EQ(zip.EOCH.Position, -1);
    EXPECT_EQ(zip.EOCH.Signature, EndOfCentralDirSignature);
    EXPECT_EQ(contentsChanged, 1);
}

TEST_F(DirectoryReader, DriveWithoutMediumIsRefusedBeforeAnyFile)
{
    // Drive A stays mapped as a removable drive while the folder behind it is deleted, which
    // stands for an empty drive. Q was never mapped. Both must give the same message.
    const std::string a = drive.mapDrive('A', platform::DriveType::Removable);
    std::filesystem::remove(a);
    for (const char* name : {"A:\\x.zip", "Q:\\x.zip"}) {
        try {
            zip.OpenZipFile(name);
            ADD_FAILURE() << name;
        } catch (const ZipException& error) {
            EXPECT_STREQ(error.what(), "Unable to access the selected drive!");
        }
        // The name is kept even though the opening failed, so a caller can still see which archive
        // was meant.
        EXPECT_EQ(zip.ZipFileName, name);
    }
    EXPECT_EQ(contentsChanged, 0);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(DirectoryReader, ArchiveThatCannotBeCreated)
{
    try {
        zip.OpenZipFile("C:\\missing\\x.zip");
        ADD_FAILURE();
    } catch (const ZipException& error) {
        EXPECT_STREQ(error.what(), "Unable to create \n\"C:\\missing\\x.zip\"");
    }
    EXPECT_EQ(contentsChanged, 0);
}

// The timestamp is compared as well as the bytes, since rewriting identical content would pass the
// byte check alone.
TEST_F(DirectoryReader, OpeningLeavesTheFileAsItWas)
{
    FixtureArchive archive{{{"a.txt", "alpha"}}};
    write(archive.bytes());
    const auto before = std::filesystem::last_write_time(c + "/a.zip");
    zip.OpenZipFile("C:\\a.zip");
    EXPECT_EQ(test::TempDrive::readFile(c + "/a.zip"), archive.bytes());
    EXPECT_EQ(std::filesystem::last_write_time(c + "/a.zip"), before);
}

TEST_F(DirectoryReader, EntriesAsStored)
{
    // The second entry's flags 0x0009 have bits 0 and 3 set. Bit 0 marks encryption, so Encrypted
    // must be derived by testing that bit, not by comparing the whole value.
    FixtureArchive archive{{{"dir/sub/file.txt", "x", 0, "EXTRA", "note"}, {"locked.bin", "yy", 0x0009}}};
    write(archive.bytes());
    zip.OpenZipFile("C:\\a.zip");
    ASSERT_EQ(zip.FileInfos.size(), 2U);
    const TFileInfo& first = zip.FileInfos[0];
    EXPECT_EQ(first.FileName, "dir\\sub\\file.txt");
    EXPECT_EQ(first.ExtraField, "EXTRA");
    EXPECT_EQ(first.FileComment, "note");
    EXPECT_EQ(first.Signature, CentralFileHeaderSignature);
    EXPECT_EQ(first.FileNameLength, 16);
    EXPECT_EQ(first.UncompressedSize, 1U);
    EXPECT_EQ(first.ExternalAttributes, 0x81A40000U);
    EXPECT_FALSE(first.Encrypted);
    EXPECT_TRUE(zip.FileInfos[1].Encrypted);
    EXPECT_EQ(zip.FileInfos[1].Flags, 0x0009);
    // The second local header follows the first entry's 30 fixed bytes, 16 name bytes and 1 data
    // byte, at offset 47. The fixture's extra field therefore takes no room in the local header.
    EXPECT_EQ(zip.FileInfos[1].LocalHeaderOffset, 30U + 16U + 1U);
}

// Archives the reader must find its way through, with the names it lists and
// the comment it keeps.
TEST_F(DirectoryReader, FindsTheDirectory)
{
    // The disk case uses 1000, the highest number accepted here; the test of broken archives uses
    // 1001 as the first one refused. The 65535-byte comment is the longest a 16-bit length can
    // state.
    const struct {
        const char* defect;
        FixtureArchive archive;
        std::string expectedNames;
        std::string expectedComment;
    } cases[] = {
        {"no comment", {{{"a.txt", "1"}, {"b.txt", "2"}}}, "a.txt|b.txt", ""},
        {"prefix ahead of the archive", {{{"a.txt", "1"}}, std::string(5000, 'S')}, "a.txt", ""},
        {"comment", {{{"a.txt", "1"}}, "", "hello there"}, "a.txt", "hello there"},
        // The scan stopped 65535 bytes before the end: longer comments failed.
        {"the longest comment", {{{"a.txt", "1"}}, "", std::string(65535, 'c')}, "a.txt",
         std::string(65535, 'c')},
        {"1000 disks", {{{"a.txt", "1"}}, "", "", 1000, 1000}, "a.txt", ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.defect);
        write(test.archive.bytes());
        zip.OpenZipFile("C:\\a.zip");
        EXPECT_EQ(names(), test.expectedNames);
        EXPECT_EQ(zip.EOCH.Comment, test.expectedComment);
        // The expected position counts back from the end of the file: 22 bytes of record plus the
        // comment. Bytes ahead of the archive are thus included, and the position is one in the
        // file, not one relative to the archive's own start.
        EXPECT_EQ(zip.EOCH.Position,
                  static_cast<std::int32_t>(test.archive.bytes().size() - 22 - test.archive.comment.size()));
    }
}

// Regression: the backward scan took the first end-record signature it met,
// inside a comment too: the archive then listed no entries, and an add wrote
// an archive of the new file alone. A record counts only where its central
// directory is.
TEST_F(DirectoryReader, SignaturesThatAreNoEndRecordAreSkipped)
{
    const std::string signature("PK\5\6", 4);
    const std::string emptyRecord = signature + std::string(18, '\0');
    const std::string innerArchive = FixtureArchive{{{"inner.txt", "i"}}}.bytes();
    const FixtureArchive plain{{{"a.txt", "1"}, {"b.txt", "2"}}};
    // The copy carries plausible counts but stands in the wrong place. The two local entries take
    // 72 bytes and the directory 102, so the real record is at 174 and the copy at 196. The 102
    // bytes ahead of the copy start at 94, not at the directory's 72.
    const std::string ownRecord = plain.bytes().substr(plain.bytes().size() - 22);
    // The truncated copy has a full signature but only 15 bytes up to the end of the file, so a
    // record read there would run past it. The last two cases put the false record ahead of the
    // real one, inside entry data.
    const struct {
        const char* defect;
        FixtureArchive archive;
    } cases[] = {
        {"comment-holding-an-empty-end-record",
         {plain.entries, "", "x" + emptyRecord + std::string(30, '\0')}},
        {"comment-ending-in-an-empty-end-record", {plain.entries, "", "backup of 2024 " + emptyRecord}},
        {"comment-holding-a-typed-signature", {plain.entries, "", "see " + signature + "here, and more text"}},
        {"comment-ending-in-a-copy-of-the-end-record", {plain.entries, "", ownRecord}},
        {"comment-ending-in-a-truncated-copy", {plain.entries, "", "note " + ownRecord.substr(0, 15)}},
        {"last-entry-holding-an-archive", {{{"a.txt", "1"}, {"b.zip", innerArchive}}, "", "archives inside"}},
        {"last-entry-holding-an-end-record-at-its-end", {{{"a.txt", "1"}, {"b.bin", "data" + emptyRecord}}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.defect);
        const std::string bytes = test.archive.bytes();
        write(bytes);
        zip.OpenZipFile("C:\\a.zip");
        EXPECT_EQ(zip.FileInfos.size(), test.archive.entries.size());
        EXPECT_EQ(zip.EOCH.Comment, test.archive.comment);
        EXPECT_EQ(zip.EOCH.Position, static_cast<std::int32_t>(bytes.size() - 22 - test.archive.comment.size()));
    }
}

// Files that are no archive, or whose directory lies: the component's
// errors, never a crash.
TEST_F(DirectoryReader, RefusesBrokenArchives)
{
    // Two messages divide the cases. Without an acceptable end record the file is not a Zip file;
    // with one whose directory cannot be walked, the header error is raised.
    const FixtureArchive good{{{"a.txt", "1"}, {"b.txt", "2"}}};
    const std::string bytes = good.bytes();
    const std::string central = good.centralDirectory();
    const std::size_t centralStart = bytes.size() - 22 - central.size();
    const std::string notZip = "\"C:\\a.zip\"\nis not a valid Zip file.";
    const std::string badHeader = "Error reading CentralFileHeader.";

    std::string wrongSignature = bytes;
    // The first central header takes 46 fixed bytes and 5 name bytes, so the second starts 51
    // bytes on, and 3 more reach the last byte of its signature. The first header stays valid, so
    // the walk fails midway.
    wrongSignature[centralStart + 46 + 5 + 3] = 'X'; // second header's signature

    FixtureArchive tooManyEntries = good;
    tooManyEntries.totalEntries = 65535;
    FixtureArchive sizeBeyondStart = good;
    // The end record is at 174 and the stated size is 196 + 100 = 296, so a directory ending at
    // the record would have to start at -122.
    sizeBeyondStart.centralDirSize = static_cast<std::uint32_t>(bytes.size() + 100);
    FixtureArchive lyingNameLength{{{"a.txt", "1"}}};
    std::string longName = lyingNameLength.bytes();
    // The name length lies 28 bytes into the central header. With one entry that is 36 + 28 = 64.
    // Setting both bytes to 0xFF claims a 65535-byte name in a file of 109 bytes.
    const std::size_t nameLengthAt = longName.size() - 22 - lyingNameLength.centralDirectory().size() + 28;
    longName[nameLengthAt] = '\xFF';
    longName[nameLengthAt + 1] = '\xFF';
    FixtureArchive disk1001 = good;
    disk1001.thisDisk = 1001;
    disk1001.centralDirDisk = 1001;
    FixtureArchive centralDisk1001 = good;
    centralDisk1001.centralDirDisk = 1001;

    const struct {
        const char* defect;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"empty file", "", notZip},
        {"shorter than an end record", EmptyArchive.substr(0, 21), notZip},
        {"no end signature", std::string(70000, 'z'), notZip},
        {"end record followed by more than the longest comment", EmptyArchive + std::string(65536, 'z'), notZip},
        {"1001 disks", disk1001.bytes(), notZip},
        {"central directory on disk 1001", centralDisk1001.bytes(), notZip},
        {"wrong header signature", wrongSignature, badHeader},
        {"more entries than stored", tooManyEntries.bytes(), badHeader},
        {"directory size beyond the start of the file", sizeBeyondStart.bytes(), badHeader},
        {"name longer than the file", longName, badHeader},
        {"end record after a truncated directory",
         bytes.substr(0, centralStart + 50) + bytes.substr(bytes.size() - 22), badHeader},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.defect);
        write(test.bytes);
        EXPECT_EQ(openingError(), test.message);
        // Some cases fail after a good first header, so entries already read must not remain in
        // the list.
        EXPECT_TRUE(zip.FileInfos.empty());
    }
    EXPECT_EQ(contentsChanged, 0);
}

TEST_F(DirectoryReader, CommentCutShortIsNoError)
{
    FixtureArchive archive{{{"a.txt", "1"}}, "", "twelve bytes"};
    const std::string bytes = archive.bytes();
    write(bytes.substr(0, bytes.size() - 4));
    zip.OpenZipFile("C:\\a.zip");
    // The stated length stays 12 although only 8 comment bytes are left. The partial text is
    // dropped, not kept, and the entries are still listed.
    EXPECT_EQ(zip.EOCH.CommentLength, 12);
    EXPECT_EQ(zip.EOCH.Comment, "");
    EXPECT_EQ(names(), "a.txt");
}

TEST_F(DirectoryReader, NoEntriesMeansNoDirectoryRead)
{
    // The header of a.txt is still in the file, but the zero count decides: the list stays empty
    // and the false size is not looked at.
    FixtureArchive archive{{{"a.txt", "1"}}};
    archive.totalEntries = 0;
    archive.centralDirSize = 0x7FFFFFFF; // would fail if the walk started
    write(archive.bytes());
    zip.OpenZipFile("C:\\a.zip");
    EXPECT_TRUE(zip.FileInfos.empty());
}

// Positions and sizes are 32-bit signed: what does not fit is refused
// instead of wrapping, an archive of 2 GiB and more with its own message.
TEST_F(DirectoryReader, SizesBeyondTwoGibibytesAreRefused)
{
    FixtureArchive hugeDirectory{{{"a.txt", "1"}}};
    // This is 2147483648, one more than a signed 32-bit integer holds; wrapped, it would turn
    // negative.
    hugeDirectory.centralDirSize = 0x80000000U;
    write(hugeDirectory.bytes());
    EXPECT_EQ(openingError(), "Error reading CentralFileHeader.");

    write(EmptyArchive);
    // The file is an end record followed by zeros, far more than a comment can explain. The size
    // message must come before the search for a record, which would otherwise report an invalid
    // Zip file.
    std::filesystem::resize_file(c + "/a.zip", 0x80000000ULL); // sparse
    EXPECT_EQ(openingError(), "\"C:\\a.zip\" is larger than 2 GiB; qvnlink handles archives up to 2 GiB");
}

TEST_F(DirectoryReader, ReadDirectoryAgainFollowsTheFile)
{
    write(FixtureArchive{{{"a.txt", "1"}}}.bytes());
    zip.OpenZipFile("C:\\a.zip");
    write(FixtureArchive{{{"b.txt", "1"}, {"c.txt", "2"}}, "", "new"}.bytes());
    // Rereads the archive under the name already set, without another OpenZipFile. The new entries
    // and comment must replace the old ones, not join them.
    zip.ReadDirectory();
    EXPECT_EQ(names(), "b.txt|c.txt");
    EXPECT_EQ(zip.EOCH.Comment, "new");
}

} // namespace
} // namespace qvn::zip
