// Entry names beyond ASCII, between the engines and the peer tools that read
// them the way the format says (Python's zipfile, unzip, 7-Zip). A name that
// is not plain ASCII and is valid UTF-8 is stored with the UTF-8 flag (bit
// 11); a name read without the flag is code page 437 when the entry was made
// on MS-DOS or Windows, else the bytes it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "EngineFixture.h"

namespace qvn::test {
namespace {

using Names = std::set<std::string>;

const std::string Romanian = "Ștefan și Țară.txt";
// 255 bytes, the longest name a Linux folder holds: 127 two-byte letters.
const std::string Longest = [] {
    std::string name;
    for (int i = 0; i < 127; ++i)
        name += "ș";
    return name + "x";
}();
const std::string Latin1Bytes = "caf\xE9.txt"; // no UTF-8: stored as the bytes it is

class NameEncoding : public EngineTest {
protected:
    // Every entry as Python reads it: its name and whether it has the flag.
    Names pythonListing(const std::string& archive)
    {
        std::string output;
        EXPECT_EQ(python("import zipfile\n"
                         "for i in zipfile.ZipFile('" + peer(archive) + "').infolist():\n"
                         "    print(i.filename, 'utf-8' if i.flag_bits & 0x800 else 'no flag')\n",
                         &output),
                  0)
            << output;
        return lines(output);
    }

    // The names of the files a peer command extracted into a new folder.
    Names extractedBy(const std::string& command, const std::string& folderText)
    {
        std::string output;
        EXPECT_EQ(shell("mkdir -p '" + peer(folderText) + "' && cd '" + peer(folderText) + "' && " + command, &output), 0)
            << command << ": " << output;
        const std::vector<std::string> names = folderNames(folderText);
        return {names.begin(), names.end()};
    }

    static Names lines(const std::string& output)
    {
        Names result;
        std::size_t start = 0;
        for (std::size_t nl; (nl = output.find('\n', start)) != std::string::npos; start = nl + 1)
            result.insert(output.substr(start, nl - start));
        return result;
    }
};

// Regression: non-ASCII names were stored without the flag: Python garbled
// them and could not extract a 255-byte name at all.
TEST_F(NameEncoding, PeersReadTheNamesWeStore)
{
    for (const std::string& name : {Romanian, Longest, std::string("plain.txt"), Latin1Bytes})
        write(src_ + name, name);
    ScriptedCallback add;
    ASSERT_EQ(addAll(add), 4);
    EXPECT_EQ(pythonListing(zip_), (Names{Romanian + " utf-8", Longest + " utf-8", "plain.txt no flag",
                                          "cafΘ.txt no flag"}))
        << "the Latin-1 byte read as code page 437, as the format says";

    const Names utf8Names{Romanian, Longest, "plain.txt"};
    const std::string archive = peer(zip_);
    const Names byPython = extractedBy(
        std::string(kPython) + " -c \"import zipfile, sys; z = zipfile.ZipFile(sys.argv[1]); "
                               "[z.extract(n) for n in z.namelist() if n.isascii() or '\\u0219' in n]\" '" +
            archive + "'",
        "C:\\by-python");
    EXPECT_EQ(byPython, utf8Names);
    EXPECT_EQ(extractedBy("unzip -q '" + archive + "'", "C:\\by-unzip"),
              (Names{Romanian, Longest, "plain.txt", Latin1Bytes}));
    EXPECT_EQ(extractedBy("7zz x -bd '" + archive + "' >/dev/null", "C:\\by-7zip"),
              (Names{Romanian, Longest, "plain.txt", Latin1Bytes}));

    ScriptedCallback extract;
    EXPECT_EQ(extractAll(extract), 4);
    const std::vector<std::string> ours = folderNames(out_);
    EXPECT_EQ((Names{ours.begin(), ours.end()}), (Names{Romanian, Longest, "plain.txt", Latin1Bytes}));
}

// Names from peers without the flag: code page 437 from MS-DOS or Windows,
// the bytes as they are from Unix (Info-ZIP's zip stores UTF-8 that way).
TEST_F(NameEncoding, NamesFromPeersAsTheFormatSays)
{
    ASSERT_EQ(python("import zipfile\n"
                     "p = '" + peer("C:\\zip\\dos.zip") + "'\n"
                     "with zipfile.ZipFile(p, 'w') as z:\n"
                     "    i = zipfile.ZipInfo('caf?.txt')\n"
                     "    i.create_system = 0\n"
                     "    z.writestr(i, 'from MS-DOS')\n"
                     "    z.writestr('" + Romanian + "', 'flagged')\n"
                     "d = open(p, 'rb').read().replace(b'caf?.txt', b'caf\\x82.txt')\n"
                     "open(p, 'wb').write(d)\n"),
              0);
    write(src_ + Romanian, "from Info-ZIP");
    std::string output;
    ASSERT_EQ(shell("cd '" + peer(src_) + "' && zip -q '" + peer("C:\\zip\\infozip.zip") + "' '" + Romanian + "'",
                    &output),
              0)
        << output;

    ScriptedCallback dos;
    UnzBlock fromDos(dos, "C:\\zip\\dos.zip", out_);
    EXPECT_EQ(fromDos.run(), 2);
    EXPECT_EQ(pythonListing("C:\\zip\\dos.zip"), (Names{"café.txt no flag", Romanian + " utf-8"}));
    EXPECT_EQ(read(out_ + "\\café.txt"), "from MS-DOS") << "code page 437, as Python reads it";
    EXPECT_EQ(read(out_ + "\\" + Romanian), "flagged");
    // unzip reads the same letter (and writes it in Latin-1).
    EXPECT_EQ(extractedBy("unzip -q '" + peer("C:\\zip\\dos.zip") + "' 'caf*'", "C:\\by-unzip"), Names{Latin1Bytes});

    ScriptedCallback infozip;
    UnzBlock fromInfozip(infozip, "C:\\zip\\infozip.zip", "C:\\out2");
    std::filesystem::create_directories(host("C:\\out2"));
    EXPECT_EQ(fromInfozip.run(), 1);
    EXPECT_EQ(read("C:\\out2\\" + Romanian), "from Info-ZIP");

    // Adding café.txt replaces the entry whose name reads so.
    write("C:\\new\\café.txt", "replaced");
    ScriptedCallback add;
    ZipBlock block(add, "C:\\zip\\dos.zip");
    block.spec("café.txt", "C:\\new\\");
    EXPECT_EQ(block.run(), 1);
    EXPECT_EQ(pythonListing("C:\\zip\\dos.zip"), (Names{"café.txt utf-8", Romanian + " utf-8"}));
}

} // namespace
} // namespace qvn::test
