#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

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
        const std::string line = "cd '" + c + "/src' && " + command + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(line.c_str()), 0) << command;
    }
    std::vector<std::string> names()
    {
        TZip zip(ui);
        zip.OpenZipFile("C:\\peer.zip");
        std::vector<std::string> all;
        for (const TFileInfo& info : zip.FileInfos)
            all.push_back(info.FileName + (info.Encrypted ? " (encrypted)" : ""));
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
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "dir\\", "dir\\sub\\", "dir\\sub\\b.txt"}));
}

TEST_F(PeerArchives, InfoZipEncryptedWithComment)
{
    run("zip -q -P secret ../peer.zip a.txt && echo 'the comment' | zip -q -z ../peer.zip");
    TZip zip(ui);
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
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "dir\\sub\\b.txt"}));
}

} // namespace
} // namespace qvn::zip
