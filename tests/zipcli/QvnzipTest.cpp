/*
 * Runs the qvnzip program through a shell and checks what it leaves behind: exit status, printed
 * text, archive entries and files on disk. Each test starts from the small src tree that SetUp
 * writes into a temporary folder, issues commands through run() or expectRun(), and compares
 * folders with treeOf() or archives with entries(). In these tests status 0 covers files kept by
 * choice, 1 means that some files or entries were skipped or failed, and 2 that the run was
 * refused as a whole. Python 3, unzip, zip, 7zz and bsdtar must be installed, as they write or
 * read archives independently of qvnzip.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <utime.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/FileSystem.h"
#include "support/TempDrive.h"
#include "zip/ZipFixture.h"

// qvnzip end to end: its flags, its test command, its exit statuses, and
// archives exchanged with Info-ZIP and 7-Zip.
namespace qvn::zipcli {
namespace {

namespace fs = std::filesystem;
using test::TempDrive;

struct Outcome {
    // Stays -1 when the command could not be started, a value no exit status can have, so a check
    // against an expected status then fails.
    int status = -1;
    std::string output; // standard output and error
};

// Maps each path below the folder to its contents, so that comparing two maps finds missing, extra
// and changed files at once. Times and permissions are not compared.
std::map<std::string, std::string> treeOf(const std::string& folder)
{
    std::map<std::string, std::string> tree;
    // Folders get a marker in place of contents; without it an empty folder that was not recreated
    // would go unnoticed.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        tree[fs::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? TempDrive::readFile(entry.path().string()) : "(folder)";
    return tree;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class Qvnzip : public ::testing::Test {
protected:
    // The four files hold 6 + 0 + 100004 + 5 = 100015 bytes, in the folders src, src/sub and
    // src/sub/deeper. Tests below rely on these totals, so a change here changes their expected
    // numbers.
    void SetUp() override
    {
        TempDrive::writeFile(root + "/src/a.txt", "alpha\n");
        TempDrive::writeFile(root + "/src/empty.txt", "");
        // Long and repetitive, so it is deflated (method 8), while the three short files are
        // expected as stored (method 0).
        TempDrive::writeFile(root + "/src/sub/b.bin", std::string(100000, '\x01') + "tail");
        TempDrive::writeFile(root + "/src/sub/deeper/c.txt", "gamma");
    }

    // Runs a shell command in the test's folder, with qvnzip on the path and
    // no settings file.
    Outcome run(const std::string& command, const std::string& input = "/dev/null")
    {
        // The variables are set for the first simple command alone, so a command that changes
        // folder before calling qvnzip has to be wrapped in sh -c, which passes them on. A leading
        // PW=... simply joins them. The redirections at the end belong to the last command of a
        // list. The cd comes first, so a relative input name is looked up in the test's folder.
        const std::string line = "cd '" + root + "' && PATH='" + platform::executableDirectory() +
                                 "':$PATH QVNLINK_CONFIG=/nonexistent/qvnlink.ini " + command + " 2>&1 <" + input;
        Outcome outcome;
        FILE* pipe = ::popen(line.c_str(), "r");
        if (pipe == nullptr)
            return outcome;
        char buffer[4096];
        // Reads to the end of the output before pclose, since closing the pipe earlier could end
        // the command with SIGPIPE. Appending by count keeps zero bytes.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            outcome.output.append(buffer, n);
        // pclose gives a wait status, not the exit status: an exit with 2 arrives as 512 and
        // WEXITSTATUS turns it back into 2. A shell ended by a signal, or a failed pclose, gives
        // -1.
        const int status = ::pclose(pipe);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }

    // Runs a command and checks its status and a part of its output.
    void expectRun(const std::string& command, int status, const std::string& part)
    {
        // Both checks are non-fatal, so a failure here lets the test go on. A step that later ones
        // depend on uses ASSERT_EQ on run() instead.
        const Outcome outcome = run(command);
        EXPECT_EQ(outcome.status, status) << command;
        EXPECT_TRUE(contains(outcome.output, part)) << command << ":\n" << outcome.output;
    }

    // "name method" for each entry, as Python's zipfile reads the archive.
    std::string entries(const std::string& archive)
    {
        // The lines come in the order of the central directory, which lets tests see an entry
        // move. Method 0 is stored and 8 deflated. A Python error lands in the same text, so it
        // shows up in the failed comparison.
        return run("/usr/bin/python3 -c \"import zipfile, sys\n"
                   "for i in zipfile.ZipFile(sys.argv[1]).infolist(): print(i.filename, i.compress_type)\" " +
                   archive)
            .output;
    }

    // Sets the access and modification times, in seconds since 1970. Writing the file afterwards
    // would reset them, so call this last. The ASSERT leaves this helper on failure, not the
    // calling test.
    void setTime(const std::string& relative, std::time_t when)
    {
        struct utimbuf times {
            when, when
        };
        ASSERT_EQ(::utime((root + "/" + relative).c_str(), &times), 0);
    }

    // Must stay declared before root, whose initializer reads it: members are initialized in the
    // order of their declaration.
    TempDrive drive;
    std::string root = drive.root();
};

TEST_F(Qvnzip, RoundTripsATreeWithItsFolders)
{
    ASSERT_EQ(run("qvnzip add -r out.zip src").status, 0);
    // Seven entries are the four files plus the folders src, src/sub and src/sub/deeper. The
    // listing shows backslashes, though the archive itself holds forward slashes, as entries()
    // shows below.
    expectRun("qvnzip list out.zip", 0, "src\\sub\\deeper\\c.txt\n7 entries, 100015 bytes");

    // Recreated where the command runs, folders and all.
    fs::create_directories(root + "/dest");
    EXPECT_EQ(run("sh -c 'cd dest && qvnzip extract ../out.zip'").status, 0);
    // The entry names begin with src, so the tree appears one level down, in dest/src.
    EXPECT_EQ(treeOf(root + "/dest/src"), treeOf(root + "/src"));

    // Relative to a base folder, without folder entries.
    ASSERT_EQ(run("qvnzip add -r -D based.zip --base src").status, 0);
    EXPECT_EQ(entries("based.zip"), "a.txt 0\nempty.txt 0\nsub/b.bin 8\nsub/deeper/c.txt 0\n");
    // The destination folder is not made by the extract: the same command fails with 2 here and
    // succeeds once dest2 exists.
    EXPECT_EQ(run("qvnzip extract based.zip -d dest2").status, 2) << "no such folder";
    fs::create_directories(root + "/dest2");
    EXPECT_EQ(run("qvnzip extract based.zip -d dest2").status, 0);
    // The folders sub and sub/deeper have no entries of their own in this archive, so they must
    // come from the paths of the files in them.
    EXPECT_EQ(treeOf(root + "/dest2"), treeOf(root + "/src"));
}

TEST_F(Qvnzip, AddFlagsInTheWordsOfZip)
{
    // Each case pairs a command with the names and methods expected in the new archive. Level 0
    // stores even b.bin; levels 1 and 12 both deflate it. With --base and no file named, the files
    // directly in the base are taken, and sub is left out without -r.
    const struct {
        const char* command;
        const char* entries;
    } cases[] = {
        {"qvnzip add x.zip src/a.txt src/sub/b.bin", "src/a.txt 0\nsrc/sub/b.bin 8\n"},
        {"qvnzip add -j x.zip src/a.txt src/sub/b.bin", "a.txt 0\nb.bin 8\n"},
        {"qvnzip add --level 0 x.zip src/a.txt src/sub/b.bin", "src/a.txt 0\nsrc/sub/b.bin 0\n"},
        {"qvnzip add --level 1 -r -D x.zip --base src sub", "sub/b.bin 8\nsub/deeper/c.txt 0\n"},
        {"qvnzip add --level 12 -r -D x.zip --base src sub", "sub/b.bin 8\nsub/deeper/c.txt 0\n"},
        {"qvnzip add --hidden x.zip --base src", ".hidden 0\na.txt 0\nempty.txt 0\n"},
    };
    // Present during every case, but expected only in the one with --hidden; the other cases name
    // files or the folder sub.
    TempDrive::writeFile(root + "/src/.hidden", "h");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Add updates an archive that exists, so entries of the previous case would otherwise
        // remain and spoil the comparison.
        fs::remove(root + "/x.zip");
        EXPECT_EQ(run(c.command).status, 0);
        EXPECT_EQ(entries("x.zip"), c.entries);
    }
    // Recursing and junking paths cannot be combined: the command is refused as a usage error.
    expectRun("qvnzip add -r -j x.zip src", 2, "excludes");
}

TEST_F(Qvnzip, UpdateAndFreshenTakeOnlyNewerFiles)
{
    ASSERT_EQ(run("qvnzip add out.zip --base src a.txt empty.txt").status, 0);
    // This time lies in 2001 and the one given to a.txt below in 2033, so they fall on either side
    // of the entries just added, which carry the time of the test run.
    setTime("src/empty.txt", 1000000000);
    TempDrive::writeFile(root + "/src/a.txt", "alpha, newer\n");
    // Has to follow the write, which sets the file's time to now.
    setTime("src/a.txt", 2000000000);
    TempDrive::writeFile(root + "/src/new.txt", "new");

    // Freshen: the newer a.txt replaces its entry; new.txt is not added and
    // the older empty.txt is kept: both by choice, so no failure.
    EXPECT_EQ(run("qvnzip add -f out.zip --base src").status, 0);
    // The order shows the replacement: a.txt was added first but now stands last, since its old
    // entry was removed and the new one appended.
    EXPECT_EQ(entries("out.zip"), "empty.txt 0\na.txt 0\n");
    // Update differs from freshen in also taking files the archive lacks, so new.txt is added now.
    EXPECT_EQ(run("qvnzip add -u out.zip --base src").status, 0);
    EXPECT_EQ(entries("out.zip"), "empty.txt 0\na.txt 0\nnew.txt 0\n");
    fs::create_directories(root + "/dest");
    ASSERT_EQ(run("qvnzip extract out.zip -d dest a.txt").status, 0);
    EXPECT_EQ(TempDrive::readFile(root + "/dest/a.txt"), "alpha, newer\n");
}

TEST_F(Qvnzip, ExistingFilesOnExtract)
{
    // The entry's time, in 2017, lies between the two times given to the file on disk below, so
    // Older and Newer hold whatever the clock says.
    setTime("src/a.txt", 1500000000);
    ASSERT_EQ(run("qvnzip add out.zip --base src a.txt").status, 0);
    enum Disk { None, Older, Newer };
    // Covers each way of treating an existing file against the states of the disk that matter for
    // it. Update and freshen both replace an older file and keep a newer one; they differ when
    // there is none, where update extracts and freshen leaves it absent.
    const struct {
        const char* flags;
        Disk disk;
        const char* expected; // the file afterwards; "" = absent
    } cases[] = {
        {"", None, "alpha\n"},       {"", Older, "alpha\n"},      {"", Newer, "local"}, // asked: the defaults answer
        {"-o", Newer, "alpha\n"},    {"-n", Older, "local"},      {"-n", None, "alpha\n"},
        {"-u", Older, "alpha\n"},    {"-u", Newer, "local"},      {"-u", None, "alpha\n"},
        {"-f", Older, "alpha\n"},    {"-f", Newer, "local"},      {"-f", None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flags) + " disk " + std::to_string(c.disk));
        // Each case starts from an empty folder, or the file left by the previous one would decide
        // its result.
        fs::remove_all(root + "/dest");
        fs::create_directories(root + "/dest");
        if (c.disk != None) {
            TempDrive::writeFile(root + "/dest/a.txt", "local");
            setTime("dest/a.txt", c.disk == Older ? 1000000000 : 2000000000);
        }
        // Files kept by the options are no failure, and not told as one.
        const Outcome outcome = run(std::string("qvnzip extract out.zip -d dest ") + c.flags);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.output.find("skipped"), std::string::npos) << outcome.output;
        // An absent file is read as an empty text. The two cannot be confused here, as neither the
        // archived nor the local contents are empty.
        EXPECT_EQ(fs::exists(root + "/dest/a.txt") ? TempDrive::readFile(root + "/dest/a.txt") : "", c.expected);
    }
    EXPECT_EQ(run("qvnzip extract out.zip -d dest -o -n").status, 2) << "one choice at a time";
}

TEST_F(Qvnzip, ExtractFlatWithJunkPaths)
{
    ASSERT_EQ(run("qvnzip add -r out.zip --base src").status, 0);
    fs::create_directories(root + "/dest");
    // The quotes hand the pattern to qvnzip instead of the shell. It also matches c.txt two
    // folders down, which -j then places directly in dest; b.bin does not match.
    EXPECT_EQ(run("qvnzip extract -j out.zip -d dest '*.txt'").status, 0);
    // The parentheses around the map keep the commas inside its braces from splitting the macro's
    // arguments.
    EXPECT_EQ(treeOf(root + "/dest"),
              (std::map<std::string, std::string>{{"a.txt", "alpha\n"}, {"empty.txt", ""}, {"c.txt", "gamma"}}));
}

TEST_F(Qvnzip, TestChecksEveryEntryAndWritesNothing)
{
    ASSERT_EQ(run("qvnzip add -r out.zip --base src").status, 0);
    // Taken after out.zip was made, so the archive itself is part of what must stay unchanged.
    const auto before = treeOf(root);
    Outcome good = run("qvnzip test out.zip");
    EXPECT_EQ(good.status, 0);
    // The count of 4 equals the number of files in src.
    EXPECT_EQ(good.output, "No errors in 4 entries of out.zip.\n");

    // One byte of b.bin's compressed data changed.
    std::string archive = TempDrive::readFile(root + "/out.zip");
    // The first occurrence of the name is in the local header, ahead of the data. The first 9
    // skips the name itself, and the rest moves on into the compressed bytes.
    const std::size_t data = archive.find("sub/b.bin") + 9 + 9 + 10;
    // XOR with a value other than zero is sure to change the byte. The length stays the same, so
    // the offsets in the directory still hold and the damage is confined to this entry.
    archive[data] = static_cast<char>(archive[data] ^ 0x5A);
    TempDrive::writeFile(root + "/damaged.zip", archive);
    expectRun("qvnzip test damaged.zip", 1, "\"sub/b.bin\": damaged\n1 failed, 3 good");

    ASSERT_EQ(run("PW=sekret qvnzip add locked.zip --base src --password-env PW a.txt").status, 0);
    // A missing or wrong password fails the entry, giving status 1, and not the run, which would
    // give 2.
    expectRun("qvnzip test locked.zip", 1, "\"a.txt\": no password was given");
    EXPECT_EQ(run("PW=wrong qvnzip test locked.zip --password-env PW").status, 1);
    EXPECT_EQ(run("PW=sekret qvnzip test locked.zip --password-env PW").status, 0);

    expectRun("qvnzip test out.zip no-such-member", 1, "\"no-such-member\": nothing matches");

    // These two were made after the snapshot and would show as differences. Anything else left
    // behind by the test commands makes the comparison fail.
    fs::remove(root + "/damaged.zip");
    fs::remove(root + "/locked.zip");
    EXPECT_EQ(treeOf(root), before);
}

TEST_F(Qvnzip, VerboseListing)
{
    // Python fixes the date, mode and comments so that the whole row can be compared. System 3 is
    // Unix, for which the upper 16 bits of the attributes hold the file mode: 0o100640 is listed
    // as -rw-r-----.
    ASSERT_EQ(run("/usr/bin/python3 -c \"import zipfile\n"
                  "with zipfile.ZipFile('c.zip', 'w') as z:\n"
                  "    z.comment = b'the archive comment'\n"
                  "    i = zipfile.ZipInfo('a.txt', (2021, 3, 4, 5, 6, 8))\n"
                  "    i.create_system = 3\n"
                  "    i.external_attr = 0o100640 << 16\n"
                  "    i.comment = b'the entry comment'\n"
                  "    z.writestr(i, 'alpha' * 100)\"")
                  .status,
              0);
    // The 500 bytes are 'alpha' 100 times, stored, hence 500 of 500 and 0% saved. The listed time
    // ends at the minute, so the 8 seconds do not appear.
    expectRun("qvnzip list -v c.zip", 0,
              "       500        500    0%  Stored   2021-03-04 05:06  -rw-r-----  -          2878cc2c  a.txt\n"
              "    comment: the entry comment\n"
              "1 entries, 500 bytes (500 compressed, 0% saved)\narchive comment: the archive comment\n");
    ASSERT_EQ(run("PW=sekret qvnzip add locked.zip --base src --password-env PW a.txt").status, 0);
    expectRun("qvnzip list -v locked.zip", 0, "ZipCrypto");
}

TEST_F(Qvnzip, ArchivesExchangedWithOtherTools)
{
    ASSERT_EQ(run("qvnzip add -r ours.zip --base src").status, 0);
    ASSERT_EQ(run("unzip -q ours.zip -d by-unzip && 7zz x -oby-7zip ours.zip").status, 0);
    EXPECT_EQ(treeOf(root + "/by-unzip"), treeOf(root + "/src"));
    EXPECT_EQ(treeOf(root + "/by-7zip"), treeOf(root + "/src"));

    // The tools run inside src and write one level up, so the names in the archives have no src in
    // front and the archives do not include themselves.
    ASSERT_EQ(run("cd src && zip -q -r ../infozip.zip . && 7zz a -tzip ../sevenzip.zip . >/dev/null && "
                  "bsdtar --format zip -cf ../bsdtar.zip *")
                  .status,
              0);
    for (const char* archive : {"infozip", "sevenzip", "bsdtar"}) {
        SCOPED_TRACE(archive);
        const std::string dest = std::string("from-") + archive;
        // Extracting needs an existing destination, so each archive gets its own.
        fs::create_directories(root + "/" + dest);
        EXPECT_EQ(run(std::string("qvnzip extract ") + archive + ".zip -d " + dest).status, 0);
        EXPECT_EQ(treeOf(root + "/" + dest), treeOf(root + "/src"));
    }
}

TEST_F(Qvnzip, PasswordNeverFromTheCommandLine)
{
    EXPECT_EQ(run("PW=sekret qvnzip add locked.zip --base src --password-env PW a.txt").status, 0);
    // Info-ZIP decrypting the entry shows that the encryption is readable by others, not just by
    // qvnzip itself.
    EXPECT_EQ(run("unzip -P sekret -t locked.zip").status, 0);
    fs::create_directories(root + "/dest");
    // Without a terminal no password is asked for: skipped, and why.
    expectRun("qvnzip extract locked.zip --dest dest", 1, "qvnzip: skipped \"a.txt\": no password was given\n");
    EXPECT_FALSE(fs::exists(root + "/dest/a.txt"));
    // Regression: a wrong password from the environment gave a prompt nobody
    // could answer, then "No password was entered".
    const Outcome wrong = run("PW=wrong qvnzip extract locked.zip --dest dest --password-env PW");
    EXPECT_EQ(wrong.status, 1);
    // Compares the whole output, so a prompt printed before the reason would fail the test too.
    EXPECT_EQ(wrong.output, "qvnzip: skipped \"a.txt\": wrong password\n");
    EXPECT_FALSE(fs::exists(root + "/dest/a.txt"));
    EXPECT_EQ(run("PW=sekret qvnzip extract locked.zip --dest dest --password-env PW").status, 0);
    EXPECT_EQ(TempDrive::readFile(root + "/dest/a.txt"), "alpha\n");
    EXPECT_NE(run("qvnzip add locked.zip --password-env UNSET_VARIABLE_FOR_TEST").status, 0);
    EXPECT_NE(run("qvnzip add locked.zip --password sekret").status, 0) << "no password on the command line";

    // Removes the a.txt extracted above, which would otherwise satisfy the last check even if the
    // prompt had failed.
    fs::remove_all(root + "/dest");
    fs::create_directories(root + "/dest");
    TempDrive::writeFile(root + "/answer", "sekret\n");
    // Standard input comes from the file answer, whose one line is taken as the typed password.
    EXPECT_EQ(run("qvnzip extract locked.zip --dest dest --password-prompt", "answer").status, 0);
    EXPECT_EQ(TempDrive::readFile(root + "/dest/a.txt"), "alpha\n");
}

// Regression: messages named archives by path texts the user never typed
// (Z:\tmp\...), broke lines, and left out which archive a damaged directory
// was in.
TEST_F(Qvnzip, MessagesNameFilesAsTypedOnOneLine)
{
    ASSERT_EQ(run("qvnzip add out.zip --base src a.txt").status, 0);
    std::string damaged = TempDrive::readFile(root + "/out.zip");
    // Changes the last byte of the central header's signature, from 2 to X. The end record stays
    // intact, so reading gets as far as the directory and fails there, unlike bad.zip, which has
    // no end record at all.
    damaged[damaged.rfind("PK\1\2", std::string::npos) + 3] = 'X';
    TempDrive::writeFile(root + "/damaged.zip", damaged);
    TempDrive::writeFile(root + "/bad.zip", "not an archive");
    // Each text includes the path exactly as the command gave it, down to the ./ of the third
    // case.
    const struct {
        const char* command;
        const char* output;
    } cases[] = {
        {"qvnzip list bad.zip", "qvnzip: \"bad.zip\" is not a valid Zip file.\n"},
        {"qvnzip list damaged.zip", "qvnzip: Error reading CentralFileHeader. (\"damaged.zip\")\n"},
        {"qvnzip test ./damaged.zip", "qvnzip: Error reading CentralFileHeader. (\"./damaged.zip\")\n"},
        {"qvnzip extract out.zip --dest nowhere", "qvnzip: Unable to extract files to:\n\"nowhere\"\n"},
        {"qvnzip add missing/x.zip --base src",
         "qvnzip: Unable to create \"missing/x.zip\" (No such file or directory)\n"},
    };
    for (const auto& test : cases) {
        const Outcome outcome = run(test.command);
        EXPECT_EQ(outcome.status, 2) << test.command;
        EXPECT_TRUE(contains(outcome.output, test.output)) << test.command << ":\n" << outcome.output;
        EXPECT_FALSE(contains(outcome.output, "Z:\\")) << test.command << ":\n" << outcome.output;
    }
}

// Regression: an archive holding one entry over 2 GiB (8 MB of deflated
// zeros, say) was refused as a whole, "larger than 2 GiB". The entry is
// named and left out, the others extracted.
TEST_F(Qvnzip, AnEntryOverTwoGibibytesIsNamedAndTheOthersExtracted)
{
    // Builds a ZIP64 extra field: its id 1, the length 8 of what follows, then the size as 64
    // bits, low half first. 0xC0000000 is 3221225472, or 3 GiB.
    std::string zip64Size;
    test::put16(zip64Size, 0x0001);
    test::put16(zip64Size, 8);
    test::put32(zip64Size, 0xC0000000U); // 3 GiB
    test::put32(zip64Size, 0);
    std::string bytes = test::FixtureArchive{{{"small.txt", "small"}, {"big.bin", "data", 0, zip64Size}}}.bytes();
    // The search runs from the end, so it finds the last central header, which belongs to big.bin
    // as the second entry.
    const std::size_t bigHeader = bytes.rfind("PK\1\2", std::string::npos);
    // Offset 24 of a central header holds the uncompressed size, and all ones there send the
    // reader to the ZIP64 field. The data is still four bytes, so the refusal rests on the size
    // recorded.
    bytes.replace(bigHeader + 24, 4, "\xFF\xFF\xFF\xFF"); // its size: in the ZIP64 field
    TempDrive::writeFile(root + "/big.zip", bytes);

    expectRun("qvnzip list big.zip", 0, "2 entries");
    fs::create_directories(root + "/dest");
    expectRun("qvnzip extract big.zip -d dest", 1, "qvnzip: skipped \"big.bin\": over 2 GiB\n");
    EXPECT_EQ(treeOf(root + "/dest"), (std::map<std::string, std::string>{{"small.txt", "small"}}));
    expectRun("qvnzip test big.zip", 1, "\"big.bin\": over 2 GiB\n1 failed, 1 good");
}

TEST_F(Qvnzip, ExitStatusesAndHelp)
{
    ASSERT_EQ(run("qvnzip add out.zip --base src a.txt").status, 0);
    // One name that matches nothing gives 1; the cases below that cannot start at all give 2.
    expectRun("qvnzip add out.zip --base src no-such-file.txt", 1, "no-such-file.txt\": nothing matches\n");
    expectRun("qvnzip extract out.zip --dest nowhere", 2, "This folder does not exist.");
    EXPECT_EQ(run("qvnzip list no-such.zip").status, 2);
    EXPECT_EQ(run("qvnzip test no-such.zip").status, 2);
    // Listing or testing an archive that does not exist must not create one.
    EXPECT_FALSE(fs::exists(root + "/no-such.zip"));
    TempDrive::writeFile(root + "/bad.zip", "not an archive");
    expectRun("qvnzip list bad.zip", 2, "is not a valid Zip file.");
    // Just above 12, which is accepted as a level in the add cases.
    EXPECT_EQ(run("qvnzip add out.zip --level 13").status, 2);
    EXPECT_EQ(run("qvnzip frobnicate").status, 2);

    expectRun("qvnzip --help", 0, "Examples:\n  qvnzip add -r backup.zip Documents");
    expectRun("qvnzip --help", 0, "130 interrupted by Ctrl-C");
}

// An overwrite question names both files' sizes under its text; without a
// terminal it takes its default (No for a file on disk that is not older).
TEST_F(Qvnzip, AnOverwriteQuestionShowsBothFiles)
{
    ASSERT_EQ(run("qvnzip add out.zip --base src a.txt").status, 0);
    // Written after the add, so the file is not older than its entry and the question defaults to
    // No. Its 15 bytes and the 6 of "alpha\n" are the sizes looked for below.
    TempDrive::writeFile(root + "/dest/a.txt", "changed on disk");
    const Outcome extract = run("qvnzip extract out.zip -d dest");
    EXPECT_EQ(extract.status, 0) << "the No kept the file by choice\n" << extract.output;
    EXPECT_NE(extract.output.find("\"a.txt\" is the same age or newer than the zipped file.\nDo you really want to "
                                  "overwrite this file? ...\nOn disk: 15 bytes, "),
              std::string::npos)
        << extract.output;
    EXPECT_NE(extract.output.find("\nIn the archive: 6 bytes, "), std::string::npos) << extract.output;
    EXPECT_EQ(TempDrive::readFile(root + "/dest/a.txt"), "changed on disk");
}

// Exit status 1 said that files were skipped, but not which nor why.
TEST_F(Qvnzip, SkippedFilesAreToldWithTheirReason)
{
    // The link leads to an existing file, so it is skipped for being a link and not for a missing
    // target.
    fs::create_symlink("a.txt", root + "/src/link.txt");
    const Outcome add = run("qvnzip add out.zip --base src a.txt link.txt no-such-file.txt");
    EXPECT_EQ(add.status, 1);
    EXPECT_NE(add.output.find("qvnzip: skipped \"link.txt\": a link\n"), std::string::npos) << add.output;
    EXPECT_NE(add.output.find("qvnzip: skipped \"no-such-file.txt\": nothing matches\n"), std::string::npos)
        << add.output;
    // Specifications that match nothing are named as typed, not as the
    // absolute path texts the component made of them.
    const Outcome typed = run("qvnzip add out.zip 'src/*.none'");
    EXPECT_EQ(typed.status, 1);
    EXPECT_NE(typed.output.find("qvnzip: skipped \"src/*.none\": nothing matches\n"), std::string::npos)
        << typed.output;
}

// A run that failed as a whole ended with status 0 and nothing said.
TEST_F(Qvnzip, AFailedRunExitsWithTwoAndItsReason)
{
    // Without a comment the end record is the last 22 bytes, so 14 from the end is its offset 8,
    // where two 16-bit entry counts stand. Both become 1 while the directory still lists a and b.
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
    // A refused add must leave the archive byte for byte as it was.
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

// More files than the end record counts: a first backup gave a 22-byte empty
// archive and status 0. The ZIP64 end record counts them now, and every
// peer reads the archive back; an add into it reads that record again.
TEST_F(Qvnzip, AFolderOfMoreThan65535FilesIsBackedUpAndReadBackByEveryPeer)
{
    // The end record counts entries in 16 bits, at most 65535. The files hold one byte each, so
    // with the 6 bytes of a.txt the listing comes to 70001 entries and 70006 bytes.
    TempDrive::writeManyFiles(root + "/many", 70000);
    ASSERT_EQ(run("qvnzip add many.zip --base many").status, 0);
    ASSERT_EQ(run("qvnzip add many.zip --base src a.txt").status, 0);
    expectRun("qvnzip list many.zip", 0, "70001 entries, 70006 bytes");
    fs::create_directories(root + "/dest");
    ASSERT_EQ(run("qvnzip extract many.zip -d dest").status, 0);
    // Counts what lies directly in dest without descending, so all files must arrive there.
    EXPECT_EQ(std::distance(fs::directory_iterator(root + "/dest"), fs::directory_iterator()), 70001);
    EXPECT_EQ(TempDrive::readFile(root + "/dest/69999.txt"), "x");

    expectRun("unzip -tq many.zip", 0, "No errors detected in compressed data of many.zip.");
    expectRun("7zz t many.zip", 0, "Files: 70001");
    expectRun("sh -c 'bsdtar -tf many.zip | wc -l'", 0, "70001");
    // testzip reads every entry and returns None when no checksum is wrong.
    expectRun("/usr/bin/python3 -c \"import zipfile\n"
              "z = zipfile.ZipFile('many.zip'); print(len(z.infolist()), z.testzip())\"",
              0, "70001 None");
}

// Ctrl-C on the terminal while a question waits for its answer: the question
// ends, the run stops, and the status says how.
TEST_F(Qvnzip, InterruptedOnATerminal)
{
    ASSERT_EQ(run("qvnzip add -r out.zip --base src").status, 0);
    fs::create_directories(root + "/dest");
    // The file just written is not older than its entry, so the extract has to ask, which gives
    // the script a question to interrupt.
    TempDrive::writeFile(root + "/dest/a.txt", "local");
    // The script presses Ctrl-C once qvnzip's main thread waits in read(2)
    // for the answer, and prints how qvnzip ended.
    TempDrive::writeFile(root + "/interrupt.py", R"(import os, pty, select, sys, time
pid, fd = pty.fork()
if pid == 0:
    os.execvp('qvnzip', ['qvnzip', 'extract', 'out.zip', '-d', 'dest'])
deadline = time.monotonic() + 120
def drain(timeout):
    # What qvnzip wrote, read only when there is some: a read would wait.
    if select.select([fd], [], [], timeout)[0]:
        os.read(fd, 4096)
def waiting_for_answer():
    try:
        drain(0.01)
        with open('/proc/%d/syscall' % pid) as f:
            call = f.read().split()
    except OSError:
        return False
    return call[0] == '0' and int(call[1], 16) == 0
while not waiting_for_answer():
    if time.monotonic() > deadline:
        sys.exit('no question asked')
os.write(fd, b'\x03')
while True:
    done, status = os.waitpid(pid, os.WNOHANG)
    if done:
        break
    if time.monotonic() > deadline:
        sys.exit('still running')
    try:
        drain(0.1)
    except OSError:
        pass
print('status', os.waitstatus_to_exitcode(status))
)");
    const Outcome outcome = run("/usr/bin/python3 interrupt.py");
    // An exit with 130 prints 130, whereas death by the signal itself would print -2. A message
    // from the script giving up would also fail this comparison.
    EXPECT_EQ(outcome.output, "status 130\n");
    EXPECT_EQ(TempDrive::readFile(root + "/dest/a.txt"), "local") << "the question took its default";
}

} // namespace
} // namespace qvn::zipcli
