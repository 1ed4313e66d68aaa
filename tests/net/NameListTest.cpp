#include "net/NameList.h"

#include <gtest/gtest.h>

namespace qvn::net {
namespace {

using Names = std::vector<std::string>;

TEST(NameList, OneNamePerLineInTheServersOrder)
{
    EXPECT_EQ(parseNameList("b.txt\r\na.pdf\r\n"), (Names{"b.txt", "a.pdf"}));
    EXPECT_EQ(parseNameList("b.txt\na b.pdf"), (Names{"b.txt", "a b.pdf"}));
    EXPECT_EQ(parseNameList("\r\nx\r\n\r\n"), (Names{"x"}));
    EXPECT_EQ(parseNameList(""), Names{});
}

TEST(NameList, MaskAppliedLocallyWithWindowsMeaning)
{
    const Names listing = {".", "..", "noext", "a.TXT", "b.txt.bak", "sub/c.txt", "d\\e.txt"};
    EXPECT_EQ(selectNames(listing, "*.*"), (Names{"noext", "a.TXT", "b.txt.bak"}));
    EXPECT_EQ(selectNames(listing, "*.txt"), (Names{"a.TXT"}));
    EXPECT_EQ(selectNames(listing, "?.txt*"), (Names{"a.TXT", "b.txt.bak"}));
}

TEST(NameList, WildcardMasks)
{
    EXPECT_TRUE(hasWildcards("*.*"));
    EXPECT_TRUE(hasWildcards("a?.txt"));
    EXPECT_FALSE(hasWildcards("report.pdf"));
}

TEST(NameList, OnlyPlainFileNamesAreSafeLocally)
{
    for (const std::string safe : {"report.pdf", "a b", "...", ".hidden", "ünï"})
        EXPECT_TRUE(isSafeLocalName(safe)) << safe;
    using std::string_literals::operator""s;
    for (const std::string& hostile :
         {""s, "."s, ".."s, "../x"s, "a/b"s, "a\\b"s, "C:x"s, "x\r"s, "a\nDELE b"s, "a\0b"s, "tab\t"s, "del\x7f"s})
        EXPECT_FALSE(isSafeLocalName(hostile)) << hostile;
}

} // namespace
} // namespace qvn::net
