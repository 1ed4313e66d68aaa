/*
 * Feeds INI text to the reader and checks the two parts of its result: the nested map of sections
 * and values, and the number of the first unreadable line, which is unset when the text is good.
 */
#include <gtest/gtest.h>

#include "settings/IniText.h"

namespace qvn::settings {
namespace {

TEST(IniText, ReadsSectionsValuesAndComments)
{
    // The text opens with a UTF-8 byte order mark, which must not become part of the key "top".
    const IniText ini = readIniText("\xEF\xBB\xBF"
                                    "top = level\r\n"
                                    "; a comment\n"
                                    "# another\n"
                                    "\n"
                                    "  [ Connection ]  \n"
                                    "FtpHost = 3132 ; scrambled\n"
                                    "  FtpPort:2121\n"
                                    "Password = ;starts with a semicolon\n"
                                    "Empty =\n"
                                    "Url = ftp://host/a=b\n"
                                    "ftphost = 4142\n"
                                    "[Drives]\n"
                                    "C = /srv/c\n");
    ASSERT_FALSE(ini.errorLine);
    // Section and key names come out trimmed and in lower case, and keys before any section go
    // under "". The later "ftphost" replaces 3132 with 4142. Only the first separator splits a
    // line, so the URL keeps its "=".
    const IniValues expected{
        {"", {{"top", "level"}}},
        {"connection",
         {{"ftphost", "4142"},
          {"ftpport", "2121"},
          {"password", ";starts with a semicolon"},
          {"empty", ""},
          {"url", "ftp://host/a=b"}}},
        {"drives", {{"c", "/srv/c"}}},
    };
    EXPECT_EQ(ini.values, expected);
}

TEST(IniText, NamesTheFirstLineItCannotRead)
{
    // Lines count from 1, and a last line without a line feed counts too.
    const struct {
        const char* text;
        int line;
    } cases[] = {
        {"[Connection\nA = 1\n", 1},
        {"[A]\nB = 1\njust words\nalso words\n", 3},
        {"[A]\n= 1\n", 2},
        {"[A]\nB = 1\nno separator", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readIniText(c.text).errorLine, c.line);
    }
}

} // namespace
} // namespace qvn::settings
