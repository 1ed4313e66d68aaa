#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/FileSystem.h"
#include "support/TempDrive.h"

// qvnzip end to end, and archives exchanged with Info-ZIP and 7-Zip.
namespace qvn::zipcli {
namespace {

namespace fs = std::filesystem;
using test::TempDrive;

struct Outcome {
    int status = -1;
    std::string output; // standard output and error
};

std::map<std::string, std::string> treeOf(const std::string& folder)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        tree[fs::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? TempDrive::readFile(entry.path().string()) : "(folder)";
    return tree;
}

class Qvnzip : public ::testing::Test {
protected:
    void SetUp() override
    {
        TempDrive::writeFile(root + "/src/a.txt", "alpha\n");
        TempDrive::writeFile(root + "/src/empty.txt", "");
        TempDrive::writeFile(root + "/src/sub/b.bin", std::string(100000, '\x01') + "tail");
        TempDrive::writeFile(root + "/src/sub/deeper/c.txt", "gamma");
    }

    // Runs a shell command in the test's folder, with qvnzip on the path and
    // no settings file.
    Outcome run(const std::string& command)
    {
        const std::string line = "cd '" + root + "' && PATH='" + platform::executableDirectory() +
                                 "':$PATH QVNLINK_CONFIG=/nonexistent/qvnlink.ini " + command + " 2>&1 </dev/null";
        Outcome outcome;
        FILE* pipe = ::popen(line.c_str(), "r");
        if (pipe == nullptr)
            return outcome;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            outcome.output.append(buffer, n);
        const int status = ::pclose(pipe);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }

    TempDrive drive;
    std::string root = drive.root();
};

TEST_F(Qvnzip, RoundTripsATree)
{
    EXPECT_EQ(run("qvnzip add out.zip --base src --recurse").status, 0);
    const Outcome listing = run("qvnzip list out.zip");
    EXPECT_EQ(listing.status, 0);
    EXPECT_NE(listing.output.find("sub\\deeper\\c.txt"), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find("4 entries, 100015 bytes"), std::string::npos) << listing.output;

    fs::create_directories(root + "/dest");
    EXPECT_EQ(run("qvnzip extract out.zip --dest dest --options 17").status, 0);
    EXPECT_EQ(treeOf(root + "/dest"), treeOf(root + "/src"));
}

TEST_F(Qvnzip, ArchivesExchangedWithOtherTools)
{
    ASSERT_EQ(run("qvnzip add ours.zip --base src --recurse --dir-entries").status, 0);
    ASSERT_EQ(run("unzip -q ours.zip -d by-unzip && 7zz x -oby-7zip ours.zip").status, 0);
    EXPECT_EQ(treeOf(root + "/by-unzip"), treeOf(root + "/src"));
    EXPECT_EQ(treeOf(root + "/by-7zip"), treeOf(root + "/src"));

    ASSERT_EQ(run("cd src && zip -q -r ../infozip.zip . && 7zz a -tzip ../sevenzip.zip . >/dev/null").status, 0);
    for (const char* archive : {"infozip", "sevenzip"}) {
        SCOPED_TRACE(archive);
        const std::string dest = std::string("from-") + archive;
        fs::create_directories(root + "/" + dest);
        EXPECT_EQ(run(std::string("qvnzip extract ") + archive + ".zip --dest " + dest + " --options 17").status, 0);
        EXPECT_EQ(treeOf(root + "/" + dest), treeOf(root + "/src"));
    }
}

TEST_F(Qvnzip, PasswordNeverFromTheCommandLine)
{
    EXPECT_EQ(run("PW=sekret qvnzip add locked.zip --base src --password-env PW a.txt").status, 0);
    EXPECT_EQ(run("unzip -P sekret -t locked.zip").status, 0);
    fs::create_directories(root + "/dest");
    // Without a terminal the password question takes its default: skipped.
    EXPECT_EQ(run("qvnzip extract locked.zip --dest dest").status, 1);
    EXPECT_FALSE(fs::exists(root + "/dest/a.txt"));
    EXPECT_EQ(run("PW=sekret qvnzip extract locked.zip --dest dest --password-env PW").status, 0);
    EXPECT_EQ(TempDrive::readFile(root + "/dest/a.txt"), "alpha\n");
    EXPECT_NE(run("qvnzip add locked.zip --password-env UNSET_VARIABLE_FOR_TEST").status, 0);
    EXPECT_NE(run("qvnzip add locked.zip --password sekret").status, 0) << "no password on the command line";

    fs::remove_all(root + "/dest");
    fs::create_directories(root + "/dest");
    const std::string piped = "sh -c \"printf 'sekret\\n' | qvnzip extract locked.zip --dest dest --password-prompt\"";
    EXPECT_EQ(run(piped).status, 0);
    EXPECT_EQ(TempDrive::readFile(root + "/dest/a.txt"), "alpha\n");
}

TEST_F(Qvnzip, ExitStatuses)
{
    ASSERT_EQ(run("qvnzip add out.zip --base src a.txt").status, 0);
    EXPECT_EQ(run("qvnzip add out.zip --base src no-such-file.txt").status, 1);
    const Outcome missing = run("qvnzip extract out.zip --dest nowhere");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("This folder does not exist."), std::string::npos) << missing.output;
    EXPECT_EQ(run("qvnzip list no-such.zip").status, 2);
    EXPECT_FALSE(fs::exists(root + "/no-such.zip"));
    TempDrive::writeFile(root + "/bad.zip", "not an archive");
    const Outcome bad = run("qvnzip list bad.zip");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("is not a valid Zip file."), std::string::npos) << bad.output;
}

// Exit status 1 said that files were skipped, but not which nor why.
TEST_F(Qvnzip, SkippedFilesAreToldWithTheirReason)
{
    fs::create_symlink("a.txt", root + "/src/link.txt");
    const Outcome add = run("qvnzip add out.zip --base src a.txt link.txt no-such-file.txt");
    EXPECT_EQ(add.status, 1);
    EXPECT_NE(add.output.find("qvnzip: skipped \"link.txt\": a link\n"), std::string::npos) << add.output;
    EXPECT_NE(add.output.find("qvnzip: skipped \"no-such-file.txt\": nothing matches\n"), std::string::npos)
        << add.output;
}

// A run that failed as a whole ended with status 0 and nothing said.
TEST_F(Qvnzip, AFailedRunExitsWithTwoAndItsReason)
{
    ASSERT_EQ(run("/usr/bin/python3 -c \"import zipfile, struct\n"
                  "with zipfile.ZipFile('bad.zip', 'w') as z: z.writestr('a', '1'); z.writestr('b', '2')\n"
                  "d = bytearray(open('bad.zip', 'rb').read()); struct.pack_into('<HH', d, len(d) - 14, 1, 1)\n"
                  "open('bad.zip', 'wb').write(d)\"")
                  .status,
              0);
    const std::string before = TempDrive::readFile(root + "/bad.zip");
    const Outcome add = run("qvnzip add bad.zip --base src a.txt");
    EXPECT_EQ(add.status, 2);
    EXPECT_NE(add.output.find("qvnzip: cannot add to this archive: its end record"), std::string::npos)
        << add.output;
    EXPECT_TRUE(TempDrive::readFile(root + "/bad.zip") == before);

    // One byte after the comment: the component lists both entries, and the
    // engine, which extracted none, now reads the archive alike.
    ASSERT_EQ(run("/usr/bin/python3 -c \"import zipfile\n"
                  "with zipfile.ZipFile('tail.zip', 'w') as z: z.writestr('a', '1'); z.writestr('b', '2'); "
                  "z.comment = b'note'\n"
                  "open('tail.zip', 'ab').write(b'x')\"")
                  .status,
              0);
    fs::create_directories(root + "/dest");
    EXPECT_EQ(run("qvnzip extract tail.zip --dest dest").status, 0);
    EXPECT_EQ(treeOf(root + "/dest"), (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
}

// More files than an archive holds: a first backup gave a 22-byte empty
// archive and status 0; into an existing archive nothing was added, status
// 1 and nothing said.
TEST_F(Qvnzip, AFolderOfMoreThan65535FilesFailsVisibly)
{
    TempDrive::writeManyFiles(root + "/many", 70000);
    const Outcome first = run("qvnzip add first.zip --base many");
    EXPECT_EQ(first.status, 2);
    EXPECT_NE(first.output.find("at most 65535 entries"), std::string::npos) << first.output;
    EXPECT_FALSE(fs::exists(root + "/first.zip"));

    ASSERT_EQ(run("qvnzip add into.zip --base src a.txt").status, 0);
    const std::string before = TempDrive::readFile(root + "/into.zip");
    const Outcome into = run("qvnzip add into.zip --base many");
    EXPECT_EQ(into.status, 2);
    EXPECT_NE(into.output.find("at most 65535 entries"), std::string::npos) << into.output;
    EXPECT_TRUE(TempDrive::readFile(root + "/into.zip") == before);
}

TEST_F(Qvnzip, OverwriteChoices)
{
    ASSERT_EQ(run("qvnzip add out.zip --base src a.txt").status, 0);
    fs::create_directories(root + "/dest");
    TempDrive::writeFile(root + "/dest/a.txt", "local");
    EXPECT_EQ(run("qvnzip extract out.zip --dest dest --overwrite never").status, 1);
    EXPECT_EQ(TempDrive::readFile(root + "/dest/a.txt"), "local");
    EXPECT_EQ(run("qvnzip extract out.zip --dest dest --overwrite older").status, 1);
    EXPECT_EQ(TempDrive::readFile(root + "/dest/a.txt"), "local");
    // Asked, and without a terminal the default (No) keeps the file.
    EXPECT_EQ(run("qvnzip extract out.zip --dest dest --overwrite ask").status, 1);
    EXPECT_EQ(TempDrive::readFile(root + "/dest/a.txt"), "local");
    EXPECT_EQ(run("qvnzip extract out.zip --dest dest --overwrite always").status, 0);
    EXPECT_EQ(TempDrive::readFile(root + "/dest/a.txt"), "alpha\n");
}

} // namespace
} // namespace qvn::zipcli
