// Archives made by the tools users have, with and without a password,
// extracted by our engine.
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineFixture.h"

namespace qvn::test {
namespace {

// Python's zipfile with ZIP64 extras in every local header and, by its limits
// set to nothing before the directory is written, in every central header
// and a ZIP64 end record with its locator.
const char* const kPythonZip64 =
    "/usr/bin/python3 -c \"import zipfile,os\nz = zipfile.ZipFile('%z','w',zipfile.ZIP_DEFLATED)\n"
    "for r,d,fs in os.walk('.'):\n for f in fs:\n  p = os.path.join(r,f)\n"
    "  with open(p,'rb') as i, z.open(os.path.relpath(p),'w',force_zip64=True) as o: o.write(i.read())\n"
    "zipfile.ZIP64_LIMIT = zipfile.ZIP_FILECOUNT_LIMIT = 0\nz.close()\"";

// An empty password means that the archive is not encrypted. The command goes through a shell, so
// it may use pipes, redirection and several steps.
struct Maker {
    const char* name;
    const char* command; // run in the source folder; %z is the archive
    const char* password;
};

// Some rows move the records a reader looks for. The stub puts 514 bytes ("MZ" and 512 zeros)
// before the archive, so every stored offset is 514 too small. A comment of 65535 bytes, the most
// its 16-bit length can hold, pushes the end record as far from the end of the file as the format
// allows.
const Maker kMakers[] = {
    {"zip", "zip -qr %z .", ""},
    {"zip -P", "zip -qr -P pw %z .", "pw"},
    {"zip streamed (data descriptors)", "zip -qr - . > %z", ""},
    {"zip behind a stub", "zip -qr %z.part . && (printf 'MZ%0512d' 0; cat %z.part) > %z && rm %z.part", ""},
    {"7zz", "7zz a -tzip -bd %z . >/dev/null", ""},
    {"7zz ZipCrypto", "7zz a -tzip -bd -ppw -mem=ZipCrypto %z . >/dev/null", "pw"},
    {"7zz AES-128", "7zz a -tzip -bd -ppw -mem=AES128 %z . >/dev/null", "pw"},
    {"7zz AES-192", "7zz a -tzip -bd -ppw -mem=AES192 %z . >/dev/null", "pw"},
    {"7zz AES-256 stored", "7zz a -tzip -bd -ppw -mem=AES256 -mx0 %z . >/dev/null", "pw"},
    {"python", "/usr/bin/python3 -c \"import zipfile,os\nwith zipfile.ZipFile('%z','w',zipfile.ZIP_DEFLATED) as z:\n"
               " [z.write(os.path.join(r,f), os.path.relpath(os.path.join(r,f))) for r,d,fs in os.walk('.') for f in fs]\"",
     ""},
    {"zip through a pipe (ZIP64 extras in the local headers)", "zip -qr - . | cat > %z", ""},
    {"python, everything in ZIP64 form (extras, end record, locator)", kPythonZip64, ""},
    {"bsdtar (a ./ entry)", "bsdtar --format zip -cf %z .", ""},
    {"zip with a comment of 65535 bytes",
     "zip -qr %z . && /usr/bin/python3 -c \"import zipfile\nwith zipfile.ZipFile('%z','a') as z: z.comment = b'c' * 65535\"",
     ""},
};

// Replaces every %z, as the stub command names the archive four times. Each search starts again
// from the beginning, so the archive's path must not contain %z itself, or the loop would not end.
std::string expand(std::string command, const std::string& archive)
{
    for (std::size_t at; (at = command.find("%z")) != std::string::npos;)
        command.replace(at, 2, archive);
    return command;
}

class PeerArchives : public EngineTest {
protected:
    // Four files for four cases: text that compresses, noise that hardly does, a file two folders
    // down, and one with no data at all.
    void SetUp() override
    {
        write(src_ + "text.txt", sampleText(100000, 1));
        write(src_ + "noise.bin", sampleNoise(20000, 2));
        write(src_ + "sub\\deep\\small.txt", "small");
        write(src_ + "empty.txt", "");
    }
};

TEST_F(PeerArchives, ExtractedAsTheyWereMade)
{
    for (const auto& maker : kMakers) {
        // Each maker starts afresh: zip would add to an archive that already exists, and files
        // left by the previous maker would hide one that this extraction missed.
        std::filesystem::remove(host(zip_));
        std::filesystem::remove_all(host(out_));
        std::filesystem::create_directories(host(out_));
        std::string output;
        ASSERT_EQ(shell("cd '" + peer("C:\\src") + "' && " + expand(maker.command, peer(zip_)), &output), 0)
            << maker.name << output;
        ScriptedCallback cb;
        UnzBlock block(cb, zip_, out_);
        if (*maker.password)
            block.password(maker.password);
        // At least 4, one for each source file. Some tools also store entries for the folders, so
        // the exact number is left open; the comparison of the two trees finds a file missing or
        // too many.
        EXPECT_GE(block.run(), 4) << maker.name;
        EXPECT_TRUE(cb.skips().empty()) << maker.name;
        auto source = treeOf(host("C:\\src"));
        auto copy = treeOf(host(out_));
        EXPECT_TRUE(source == copy) << maker.name;
    }
}

TEST_F(PeerArchives, AesDataChangedIsDamaged)
{
    std::string output;
    // With -mx0 the data is stored, not compressed, so a changed byte cannot upset the inflating
    // first, and only the authentication code can give it away.
    ASSERT_EQ(shell("cd '" + peer("C:\\src") + "' && 7zz a -tzip -bd -ppw -mem=AES256 -mx0 '" + peer(zip_) +
                        "' noise.bin",
                    &output),
              0)
        << output;
    std::string archive = read(zip_);
    // The sum is 1068, which is byte 1000 of the 20000 in noise.bin. The salt and the verifier
    // before it stay as they were, so "pw" is still accepted and the failure comes from the data
    // alone.
    archive[30 + 9 + 11 + 16 + 2 + 1000] ^= 1; // header, name, AES extra, salt, verifier, data
    write(zip_, archive);
    ScriptedCallback cb;
    EXPECT_EQ(extractAll(cb, "pw"), 0);
    ASSERT_EQ(cb.of(QVN_MSG_DAMAGED).size(), 1u);
    EXPECT_EQ(cb.of(QVN_MSG_TRACE).at(0).text, "noise.bin: the authentication code does not match");
    EXPECT_EQ(cb.skips(), std::vector<std::string>{"noise.bin:5"});
    // Damaged data leaves no file behind, not even a partial one.
    EXPECT_TRUE(folderNames(out_).empty());
}

} // namespace
} // namespace qvn::test
