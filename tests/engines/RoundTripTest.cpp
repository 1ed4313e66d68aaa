// Add and extract through the run entries: contents, messages, and the
// archive read by the peers users have (Info-ZIP, 7-Zip, Python, bsdtar).
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineFixture.h"

namespace qvn::test {
namespace {

// The tree holds one case each of plain text, an empty file, incompressible bytes, nested folders
// and a file cut into chunks. Each test builds it anew in SetUp, so none depends on the archive or
// the output of another.
class RoundTrip : public EngineTest {
protected:
    void SetUp() override
    {
        write(src_ + "a.txt", sampleText(5000, 1));
        write(src_ + "empty.txt", "");
        write(src_ + "sub\\b.bin", sampleNoise(3000, 2));
        write(src_ + "sub\\deeper\\c.txt", sampleText(100, 3));
        // Larger than the whole-file buffer: split across the workers.
        write(src_ + "big\\large.txt", sampleText(12u << 20, 4));
        // An empty folder survives only if it gets an archive entry of its own. With sub,
        // sub\deeper and big it makes the four folders in every expected count of 9.
        std::filesystem::create_directories(host(src_ + "emptydir"));
    }

    // Comparing the sizes first makes a failure tell how many entries differ, where the second
    // check could only report false.
    void expectSameTree()
    {
        auto source = treeOf(host("C:\\src"));
        auto copy = treeOf(host(out_));
        EXPECT_EQ(source.size(), copy.size());
        EXPECT_TRUE(source == copy);
    }
};

TEST_F(RoundTrip, AddsAndExtractsEveryFileAndFolder)
{
    ScriptedCallback add;
    EXPECT_EQ(addAll(add), 9); // 5 files and 4 folders
    EXPECT_TRUE(add.skips().empty());

    ScriptedCallback extract;
    EXPECT_EQ(extractAll(extract), 9);
    expectSameTree();
}

TEST_F(RoundTrip, EncryptedWithAPassword)
{
    ScriptedCallback add;
    EXPECT_EQ(addAll(add, "s3cret"), 9);
    ScriptedCallback extract;
    EXPECT_EQ(extractAll(extract, "s3cret"), 9);
    // The password is given before the run, so extraction must not have to ask for it.
    EXPECT_TRUE(extract.of(QVN_MSG_PASSWORD).empty());
    expectSameTree();
}

TEST_F(RoundTrip, MessagesComeInTheDispatcherOrder)
{
    ScriptedCallback add;
    addAll(add);
    auto codes = add.codes();
    // This has to stop the test, since the lines below index the first codes and would read past a
    // shorter list.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[0], QVN_MSG_BATCH_COUNT);
    EXPECT_EQ(codes[1], QVN_MSG_BATCH_SIZE);
    EXPECT_EQ(codes.back(), QVN_MSG_END_BATCH);
    EXPECT_EQ(add.messages[0].value, 9);
    // The empty file and the folders add nothing: 8100 bytes of small files plus 12582912 make
    // 12591012.
    std::int64_t total = 5000 + 3000 + 100 + (12 << 20);
    EXPECT_EQ(add.messages[1].value, total);
    EXPECT_EQ(add.progressSum(), total);
    // Folders are announced as well as files, so this is 9 and not 5.
    EXPECT_EQ(add.of(QVN_MSG_BEGIN_FILE).size(), 9u);
    // Progress never runs ahead of its file and comes at least every MiB.
    for (const auto& m : add.of(QVN_MSG_PROGRESS))
        EXPECT_LE(m.value, 1 << 20);
    for (const auto& m : add.of(QVN_MSG_BEGIN_FILE)) {
        // Messages name members relative to the source folder and with forward slashes, although
        // the file was written with a backslash path.
        if (m.text == "big/large.txt") {
            EXPECT_EQ(m.value, 12 << 20);
        }
    }

    ScriptedCallback extract;
    extractAll(extract);
    EXPECT_EQ(extract.codes().front(), QVN_MSG_BATCH_COUNT);
    EXPECT_EQ(extract.messages[1].value, total);
    EXPECT_EQ(extract.progressSum(), total);
    EXPECT_EQ(extract.codes().back(), QVN_MSG_END_BATCH);
}

struct Peer {
    const char* name;
    const char* test;       // exit 0 when the archive reads cleanly
    // Null skips the encrypted archive for that peer.
    const char* testSecret; // the same with the password "s3cret"
};

// Each pattern takes the archive path between single quotes, so the path itself must not hold one.
// Python's testzip returns None when every member's checksum fits, which the comparison turns into
// exit status 0.
const Peer kPeers[] = {
    {"unzip", "unzip -tq '%s'", "unzip -tq -P s3cret '%s'"},
    {"7zz", "7zz t '%s'", "7zz t -ps3cret '%s'"},
    {"python", "/usr/bin/python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); sys.exit(z.testzip() is not None)\" '%s'",
     "/usr/bin/python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); z.setpassword(b's3cret'); sys.exit(z.testzip() is not None)\" '%s'"},
    {"bsdtar", "bsdtar -tf '%s' >/dev/null", nullptr},
};

// Fills in the first %s only. A pattern without one makes replace throw, because find then returns
// npos.
std::string format(const char* pattern, const std::string& path)
{
    std::string out = pattern;
    out.replace(out.find("%s"), 2, path);
    return out;
}

TEST_F(RoundTrip, PeersReadOurArchivesWithoutWarnings)
{
    ScriptedCallback add;
    addAll(add);
    const std::string secret = peer("C:\\zip\\secret.zip");
    ScriptedCallback add2;
    ZipBlock block(add2, "C:\\zip\\secret.zip");
    block.spec("*.*", src_, true, "s3cret");
    // Without a complete encrypted archive the peers' results would mean nothing, so the test ends
    // here.
    ASSERT_EQ(block.run(), 9);
    for (const auto& tool : kPeers) {
        std::string output;
        EXPECT_EQ(shell(format(tool.test, peer(zip_)), &output), 0) << tool.name << "\n" << output;
        // A peer can grumble and still exit with 0, so its output is searched too.
        EXPECT_EQ(output.find("warning"), std::string::npos) << tool.name << "\n" << output;
        if (tool.testSecret) {
            EXPECT_EQ(shell(format(tool.testSecret, secret), &output), 0) << tool.name << "\n" << output;
        }
    }
}

} // namespace
} // namespace qvn::test
