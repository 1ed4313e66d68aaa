// An add that meets a file already in the archive (same name, size and time)
// copies the old entry's data only when the entry holds exactly the file's
// bytes; a rerun over an unchanged folder leaves the archive file as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "EngineFixture.h"

namespace qvn::test {
namespace {

namespace fs = std::filesystem;

// Which file the archive is, and when it was last written: a rewrite gives
// another file (renamed into place) and another time.
struct ArchiveFile {
    fs::file_time_type written;
    std::uint64_t identity = 0;
    bool operator==(const ArchiveFile&) const = default;
};

class EntryReuse : public EngineTest {
protected:
    void SetUp() override
    {
        write(src_ + "text.txt", sampleText(200000, 1));
        write(src_ + "noise.bin", sampleNoise(70000, 2)); // stored
        write(src_ + "tiny.txt", "ab");                   // stored: deflate would not shrink it
        write(src_ + "empty.txt", "");
        write(src_ + "sub\\large.txt", sampleText((8u << 20) + 5000, 3)); // deflated in chunks
    }

    ArchiveFile archiveFile() const
    {
        ArchiveFile file{fs::last_write_time(host(zip_))};
#ifndef _WIN32
        struct stat st {};
        EXPECT_EQ(::stat(host(zip_).c_str(), &st), 0);
        file.identity = st.st_ino;
#endif
        return file;
    }

    // A file's content changed, its size and modification time kept.
    void changeKeepingTime(const std::string& pathText, const std::string& content)
    {
        const fs::file_time_type time = fs::last_write_time(host(pathText));
        ASSERT_EQ(read(pathText).size(), content.size());
        write(pathText, content);
        fs::last_write_time(host(pathText), time);
    }

    // Every entry extracted by Python's zipfile and unzip (after unzip -t)
    // equals its file.
    void expectPeersExtractTheFiles(const std::string& password = {})
    {
        std::string output;
        EXPECT_EQ(shell("unzip -tq -P '" + password + "' " + peer(zip_), &output), 0) << output;
        EXPECT_EQ(python("import sys, zipfile, pathlib\n"
                         "z = zipfile.ZipFile('" + peer(zip_) + "')\n"
                         "src = pathlib.Path('" + peer(src_) + "')\n"
                         "for i in z.infolist():\n"
                         "    if not i.is_dir() and z.read(i, pwd=b'" + password + "') != (src / i.filename).read_bytes():\n"
                         "        sys.exit('python: ' + i.filename)\n",
                         &output),
                  0)
            << output;
        EXPECT_EQ(shell("cd " + peer(out_) + " && unzip -qo -P '" + password + "' " + peer(zip_) + " && diff -r " +
                            peer(src_) + " " + peer(out_),
                        &output),
                  0)
            << output;
    }

    void expectWeExtractTheFiles(const std::string& password = {})
    {
        fs::remove_all(host(out_));
        fs::create_directories(host(out_));
        ScriptedCallback extract;
        EXPECT_EQ(extractAll(extract, password), 6); // and the folder
        for (const char* name : {"text.txt", "noise.bin", "tiny.txt", "empty.txt", "sub\\large.txt"})
            EXPECT_TRUE(read(out_ + "\\" + name) == read(src_ + name)) << name;
    }
};

TEST_F(EntryReuse, AnUnchangedRerunLeavesTheArchiveAsItIs)
{
    for (const std::string password : {"", "pw"}) {
        SCOPED_TRACE(password);
        fs::remove(host(zip_));
        ScriptedCallback first;
        ASSERT_EQ(addAll(first, password), 6); // five files and the folder
        const ArchiveFile before = archiveFile();
        const std::string bytes = read(zip_);

        ScriptedCallback rerun;
        EXPECT_EQ(addAll(rerun, password), 0) << "the archive did not change";
        EXPECT_EQ(archiveFile(), before);
        EXPECT_TRUE(read(zip_) == bytes);
        EXPECT_EQ(folderNames("C:\\zip"), std::vector<std::string>{"a.zip"});
        EXPECT_EQ(rerun.of(QVN_MSG_BEGIN_FILE).size(), 5u) << "every file was checked";
    }
}

// A file changed without a new time and with the same size is stored anew:
// its CRC differs, or (forged to the same CRC) its bytes do. The other
// entries are copied and extract as their files, by every reader.
TEST_F(EntryReuse, AFileChangedWithoutANewTimeIsStoredAnew)
{
    // Four bytes chosen so that the changed text keeps the CRC-32 of the old.
    const auto sameCrc = [this](const std::string& pathText, std::size_t at) {
        std::string output;
        EXPECT_EQ(python("import zlib, pathlib\n"
                         "p = pathlib.Path('" + peer(pathText) + "')\n"
                         "old = p.read_bytes(); at = " + std::to_string(at) + "\n"
                         "new = bytearray(old); new[at] ^= 1\n"
                         "def crc(b): return zlib.crc32(bytes(b))\n"
                         "def flipped(i):\n"
                         "    b = bytearray(new); b[at + 1 + i // 8] ^= 1 << (i % 8); return crc(b) ^ crc(new)\n"
                         "rows = [(flipped(i), 1 << i) for i in range(32)]\n"
                         "want, pick = crc(old) ^ crc(new), 0\n"
                         "for bit in range(32):\n"
                         "    r = next(k for k in range(bit, 32) if rows[k][0] >> bit & 1)\n"
                         "    rows[bit], rows[r] = rows[r], rows[bit]\n"
                         "    for k in range(32):\n"
                         "        if k != bit and rows[k][0] >> bit & 1:\n"
                         "            rows[k] = (rows[k][0] ^ rows[bit][0], rows[k][1] ^ rows[bit][1])\n"
                         "for bit in range(32):\n"
                         "    if want >> bit & 1: pick ^= rows[bit][1]\n"
                         "for i in range(32):\n"
                         "    if pick >> i & 1: new[at + 1 + i // 8] ^= 1 << (i % 8)\n"
                         "assert crc(new) == crc(old) and new != old\n"
                         "print(new.hex())\n",
                         &output),
                  0)
            << output;
        std::string bytes;
        for (std::size_t i = 0; i + 1 < output.size(); i += 2)
            bytes.push_back(static_cast<char>(std::stoi(output.substr(i, 2), nullptr, 16)));
        return bytes;
    };
    const struct {
        const char* name;
        std::size_t at;
        bool forgeCrc;
    } cases[] = {
        {"text.txt", 100, false},
        {"text.txt", 150000, true},
        {"noise.bin", 5, true},
        {"sub\\large.txt", 4u << 20, false},
        {"sub\\large.txt", 7u << 20, true},
    };
    for (const std::string password : {"", "pw"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.at) + (c.forgeCrc ? " same CRC " : " ") +
                         password);
            fs::remove(host(zip_));
            ScriptedCallback first;
            ASSERT_EQ(addAll(first, password), 6);
            std::string changed = read(src_ + c.name);
            if (c.forgeCrc) {
                changed = sameCrc(src_ + c.name, c.at);
            } else {
                changed[c.at] ^= 1;
            }
            changeKeepingTime(src_ + c.name, changed);

            ScriptedCallback rerun;
            EXPECT_EQ(addAll(rerun, password), 5);
            expectWeExtractTheFiles(password);
            expectPeersExtractTheFiles(password);
        }
    }
}

// Reused entries carry the header a fresh add writes: a file whose mode
// alone changed is rewritten with its new attributes, its data copied.
TEST_F(EntryReuse, HeaderFieldsAreThoseOfAFreshAdd)
{
    ScriptedCallback first;
    ASSERT_EQ(addAll(first), 6);
    fs::permissions(host(src_ + "text.txt"), fs::perms::owner_write, fs::perm_options::remove);
    ScriptedCallback rerun;
    EXPECT_EQ(addAll(rerun), 5);
    const std::string reference = host("C:\\zip\\fresh.zip");
    ScriptedCallback fresh;
    ZipBlock block(fresh, "C:\\zip\\fresh.zip");
    block.spec("*.*", src_);
    ASSERT_EQ(block.run(), 6);
    std::string output;
    const std::string headers = "import zipfile\n"
                                "def fields(path):\n"
                                "    return sorted((i.filename, i.date_time, i.external_attr, i.flag_bits, i.CRC,\n"
                                "                   i.file_size, i.extra, i.compress_type, i.create_system)\n"
                                "                  for i in zipfile.ZipFile(path).infolist())\n";
    EXPECT_EQ(python(headers + "assert fields('" + peer(zip_) + "') == fields('" + peerPath(reference) +
                         "'), (fields('" + peer(zip_) + "'), fields('" + peerPath(reference) + "'))\n",
                     &output),
              0)
        << output;
    fs::permissions(host(src_ + "text.txt"), fs::perms::owner_write, fs::perm_options::add);
    expectWeExtractTheFiles();
    expectPeersExtractTheFiles();
}

// An encrypted archive rerun with the same password is left as it is; with
// another password every entry is encrypted anew with it, and without one
// every entry is stored plain.
TEST_F(EntryReuse, AnEncryptedRerunWithTheSameAndAnotherPassword)
{
    ScriptedCallback first;
    ASSERT_EQ(addAll(first, "pw"), 6);
    const ArchiveFile before = archiveFile();

    ScriptedCallback same;
    EXPECT_EQ(addAll(same, "pw"), 0);
    EXPECT_EQ(archiveFile(), before);

    ScriptedCallback other;
    EXPECT_EQ(addAll(other, "other"), 5);
    expectWeExtractTheFiles("other");
    expectPeersExtractTheFiles("other");
    std::string output;
    EXPECT_NE(shell("unzip -tq -P pw " + peer(zip_), &output), 0) << "no entry is left under the old password";

    ScriptedCallback plain;
    EXPECT_EQ(addAll(plain), 5);
    expectWeExtractTheFiles();
    EXPECT_EQ(python("import zipfile\n"
                     "assert not any(i.flag_bits & 1 for i in zipfile.ZipFile('" + peer(zip_) + "').infolist())\n",
                     &output),
              0)
        << output;
}

} // namespace
} // namespace qvn::test
