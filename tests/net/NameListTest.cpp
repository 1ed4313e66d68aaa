/*
 * Checks how the text of a server's listing becomes file names, a size or a refusal.
 * parseNameList() splits the text, selectNames() applies the mask on the client's side, and
 * isSafeLocalName() judges whether a name may be used for a local file. sizeFromListLines() reads
 * long listings instead and answers only when one entry fits.
 */
#include "net/NameList.h"

#include <gtest/gtest.h>

namespace qvn::net {
namespace {

using Names = std::vector<std::string>;

// Blank lines give no names, a last line without a line end still counts, and blanks inside a name
// are kept.
TEST(NameList, OneNamePerLineInTheServersOrder)
{
    EXPECT_EQ(parseNameList("b.txt\r\na.pdf\r\n"), (Names{"b.txt", "a.pdf"}));
    EXPECT_EQ(parseNameList("b.txt\na b.pdf"), (Names{"b.txt", "a b.pdf"}));
    EXPECT_EQ(parseNameList("\r\nx\r\n\r\n"), (Names{"x"}));
    EXPECT_EQ(parseNameList(""), Names{});
}

// A name with a folder part is listed, so that the download can say why it
// cannot fetch it (regression: it vanished without a word).
TEST(NameList, MaskAppliedLocallyWithWindowsMeaning)
{
    // The mask "*.*" also takes "noext", which has no dot, but "." and ".." are left out. Case is
    // ignored, so "*.txt" finds "a.TXT". A "?" stands for one character, which rules out
    // "sub/c.txt" for "?.txt*".
    const Names listing = {".", "..", "noext", "a.TXT", "b.txt.bak", "sub/c.txt", "d\\e.txt"};
    EXPECT_EQ(selectNames(listing, "*.*"), (Names{"noext", "a.TXT", "b.txt.bak", "sub/c.txt", "d\\e.txt"}));
    EXPECT_EQ(selectNames(listing, "*.txt"), (Names{"a.TXT", "sub/c.txt", "d\\e.txt"}));
    EXPECT_EQ(selectNames(listing, "?.txt*"), (Names{"a.TXT", "b.txt.bak"}));
}

// The size is found in Unix lines with or without a group and in DOS lines. A folder gives no
// size, though its Unix line shows 4096.
TEST(NameList, SizeOfOneFileFromAListing)
{
    const struct {
        Names lines;
        std::optional<std::uint64_t> size;
    } cases[] = {
        {{"-rw-r--r--   1 ftp      ftp          1234 Dec 16 07:57 report.pdf"}, 1234},
        {{"-rw-r--r-- 1 owner 99 Jan  2  2025 report.pdf"}, 99},         // no group
        {{"total 4", "-rw-rw-r-- 1 a b 5000000 Mar 3 10:00 report.pdf"}, 5000000},
        {{"12-16-26  07:57AM                 4321 report.pdf"}, 4321},   // DOS
        {{"-rw-r--r-- 1 a b 10 Dec 16 07:57 other.pdf"}, std::nullopt},  // another name
        {{"drwxr-xr-x 2 a b 4096 Dec 16 07:57 report.pdf"}, std::nullopt}, // a folder
        {{"12-16-26  07:57AM       <DIR>          report.pdf"}, std::nullopt},
        {{"-rw-r--r-- 1 a b 1 Dec 16 07:57 report.pdf", "-rw-r--r-- 1 a b 2 Dec 16 07:57 report.pdf"},
         std::nullopt}, // two entries: no answer
        {{"garbage"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sizeFromListLines(c.lines, "report.pdf"), c.size) << (c.lines.empty() ? "" : c.lines.back());
    // The name is compared with its blank, not just by the last word.
    EXPECT_EQ(sizeFromListLines({"-rw-r--r-- 1 a b 7 Dec 16 07:57 two words.txt"}, "two words.txt"), 7u);
}

TEST(NameList, OnlyPlainFileNamesAreSafeLocally)
{
    for (const std::string safe : {"report.pdf", "a b", "...", ".hidden", "ünï"})
        EXPECT_TRUE(isSafeLocalName(safe)) << safe;
    using std::string_literals::operator""s;
    // The s suffix keeps the length of each literal, so "a\0b" arrives with three characters; as a
    // plain C string it would end at "a" and be accepted.
    for (const std::string& hostile :
         {""s, "."s, ".."s, "../x"s, "a/b"s, "a\\b"s, "C:x"s, "x\r"s, "a\nDELE b"s, "a\0b"s, "tab\t"s, "del\x7f"s})
        EXPECT_FALSE(isSafeLocalName(hostile)) << hostile;
}

} // namespace
} // namespace qvn::net
