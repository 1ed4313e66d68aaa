/*
 * Has zip, 7zz and Python's zipfile write archives, then checks what TZip reads from their
 * directories. SetUp writes two source files, run() executes a shell command in their folder, and
 * the resulting peer.zip is opened through the mapped drive, either by names() or by a TZip in the
 * test itself. The tools must be installed, since a command that fails also fails its test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/PeerScripts.h"
#include "support/ScriptedUi.h"
#include "support/TempDrive.h"
#include "zip/TZip.h"

// The directory reader on archives made by other tools.
namespace qvn::zip {
namespace {

using test::TempDrive;

class PeerArchives : public ::testing::Test {
protected:
    void SetUp() override
    {
        TempDrive::writeFile(c + "/src/a.txt", "alpha");
        TempDrive::writeFile(c + "/src/dir/sub/b.txt", std::string(5000, 'b'));
    }
    // Runs a command in the source folder; the test fails when it does.
    void run(const std::string& command)
    {
        std::string output;
        // A fatal assertion leaves only this function; the calling test goes on, so later failures
        // may just follow from this one.
        ASSERT_EQ(test::shell("cd '" + test::peerPath(c + "/src") + "' && " + command, &output), 0)
            << command << "\n" << output;
    }
    std::vector<std::string> names()
    {
        TZip zip(ui);
        zip.OpenZipFile("C:\\peer.zip");
        std::vector<std::string> all;
        // The suffix makes an entry wrongly read as encrypted fail the comparison of names.
        for (const TFileInfo& info : zip.FileInfos)
            all.push_back(info.FileName + (info.Encrypted ? " (encrypted)" : ""));
        // Sorted because the order of entries depends on the tool and on how it walks the folders.
        std::sort(all.begin(), all.end());
        return all;
    }

    TempDrive drive;
    std::string c = drive.mapDrive('C');
    test::ScriptedUi ui;
};

TEST_F(PeerArchives, InfoZip)
{
    run("zip -q -r ../peer.zip a.txt dir");
    // With -r, zip stores entries for the folders too; they keep a trailing separator, and slashes
    // are read as backslashes.
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "dir\\", "dir\\sub\\", "dir\\sub\\b.txt"}));
}

TEST_F(PeerArchives, InfoZipEncryptedWithComment)
{
    run("zip -q -P secret ../peer.zip a.txt && echo 'the comment' | zip -q -z ../peer.zip");
    TZip zip(ui);
    // No password is set: the directory and the comment are readable without one.
    zip.OpenZipFile("C:\\peer.zip");
    ASSERT_EQ(zip.FileInfos.size(), 1U);
    EXPECT_TRUE(zip.FileInfos[0].Encrypted);
    EXPECT_EQ(zip.EOCH.Comment, "the comment");
}

TEST_F(PeerArchives, SevenZip)
{
    run("7zz a -tzip ../peer.zip a.txt dir/sub/b.txt");
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "dir\\sub\\b.txt"}));
}

TEST_F(PeerArchives, PythonZipfileBehindAStub)
{
    run("/usr/bin/python3 -c \"import zipfile; z = zipfile.ZipFile('../inner.zip', 'w', zipfile.ZIP_DEFLATED); "
        "z.write('a.txt'); z.write('dir/sub/b.txt'); z.comment = b'made by python'; z.close()\"");
    // A self-extractor stub ahead of the archive; the stored offsets stay as
    // they were.
    TempDrive::writeFile(c + "/peer.zip", std::string(4096, 'M') + TempDrive::readFile(c + "/inner.zip"));
    // The stored offsets are 4096 too small for peer.zip, so the reader has to work out the shift
    // itself.
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "dir\\sub\\b.txt"}));
}

// "Error reading CentralFileHeader." for what Python writes in ZIP64 form,
// behind a stub too; the end record behind the longest comment was not found.
TEST_F(PeerArchives, Zip64RecordsAndTheLongestComment)
{
    // The limits drop to 0 only after both files are written, so the directory and end records
    // take ZIP64 form while the local headers stay ordinary. 65535 is the most the 16-bit comment
    // length can hold.
    run("/usr/bin/python3 -c \"import zipfile; z = zipfile.ZipFile('../inner.zip', 'w', zipfile.ZIP_DEFLATED); "
        "z.write('a.txt'); z.write('dir/sub/b.txt'); z.comment = b'c' * 65535; "
        "zipfile.ZIP64_LIMIT = zipfile.ZIP_FILECOUNT_LIMIT = 0; z.close()\"");
    for (const std::string stub : {"", "MZ stub"}) {
        SCOPED_TRACE(stub);
        TempDrive::writeFile(c + "/peer.zip", stub + TempDrive::readFile(c + "/inner.zip"));
        TZip zip(ui);
        zip.OpenZipFile("C:\\peer.zip");
        ASSERT_EQ(zip.FileInfos.size(), 2U);
        EXPECT_EQ(zip.FileInfos[1].FileName, "dir\\sub\\b.txt");
        EXPECT_EQ(zip.FileInfos[1].UncompressedSize, 5000U);
        // The second local header follows the first one's 30 fixed bytes, the 5 of its name a.txt,
        // and its data. The expected value is the same with the stub, so offsets count from the
        // start of the archive proper.
        EXPECT_EQ(zip.FileInfos[1].LocalHeaderOffset, zip.FileInfos[0].CompressedSize + 30U + 5U)
            << "from the ZIP64 extra field";
        EXPECT_EQ(zip.EOCH.Comment.size(), 65535U);
    }

    // A value beyond 2 GiB - 1: the directory's offset.
    run("/usr/bin/python3 -c \"import struct; d = bytearray(open('../inner.zip', 'rb').read()); "
        "e = d.find(b'PK\\x06\\x06'); struct.pack_into('<Q', d, e + 48, 5 << 30); "
        "struct.pack_into('<I', d, len(d) - 65535 - 6, 0xFFFFFFFF); open('../peer.zip', 'wb').write(d)\"");
    // The file itself is small; the refusal comes from the stored number. The ordinary offset
    // field holds 0xFFFFFFFF, which refers the reader to the ZIP64 record, where the offset is now
    // 5 GiB.
    TZip zip(ui);
    try {
        zip.OpenZipFile("C:\\peer.zip");
        FAIL() << "opened";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  "\"C:\\peer.zip\" is larger than 2 GiB; qvnlink handles archives up to 2 GiB");
    }
}

} // namespace
} // namespace qvn::zip
