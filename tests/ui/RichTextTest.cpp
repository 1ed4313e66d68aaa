/*
 * Checks that rich text is told from plain text and read into UTF-8 runs, each with its bold,
 * italic and underline flags, and that plain text in either of two encodings comes out as UTF-8.
 */
#include <gtest/gtest.h>

#include "ui/RichText.h"

namespace qvn::ui {
namespace {

// Joins the runs without their formats, so a comparison does not depend on where the reader splits
// them.
std::string textOf(const std::vector<TextRun>& runs)
{
    std::string text;
    for (const TextRun& run : runs)
        text += run.text;
    return text;
}

TEST(RichText, TellsRichFromPlain)
{
    EXPECT_TRUE(isRichText("{\\rtf1\\ansi x}"));
    EXPECT_FALSE(isRichText("7.2.1\r\n"));
    EXPECT_FALSE(isRichText(""));
}

TEST(RichText, ReadsTextWithoutTheHiddenParts)
{
    const struct {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0 Versiunea 7.2\\par linia 2}",
         "Versiunea 7.2\nlinia 2"},
        {"{\\rtf1 a\\tab b\\line c}", "a\tb\nc"},
        {"{\\rtf1 \\'e2\\'ee\\'80 \\{x\\}\\\\}", "\xC3\xA2\xC3\xAE\xE2\x82\xAC {x}\\"},
        {"{\\rtf1\\uc1 \\u350?coal\\u-3?}", "\xC5\x9E" "coal\xEF\xBF\xBD"},
        {"{\\rtf1 {\\*\\generator Riched20;}{\\*\\unknown skipped}shown}", "shown"},
        {"{\\rtf1 unclosed {\\b group", "unclosed group"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textOf(readRichText(c.rtf)), c.text) << c.rtf;
}

TEST(RichText, KeepsCharacterFormats)
{
    // The closing brace brings back the format from before the group, so "under" is neither bold
    // nor italic.
    const std::vector<TextRun> runs = readRichText("{\\rtf1 plain {\\b bold \\i both}\\ul under\\ul0 end}");
    const std::vector<TextRun> expected = {
        {"plain ", false, false, false}, {"bold ", true, false, false}, {"both", true, true, false},
        {"under", false, false, true},   {"end", false, false, false},
    };
    EXPECT_EQ(runs, expected);
}

TEST(RichText, PlainTextBecomesUtf8)
{
    // Bytes that form valid UTF-8 are kept; \xE7 before an "o" does not, so that text is read as
    // Windows-1252.
    EXPECT_EQ(plainTextAsUtf8("ok \xC8\x98"), "ok \xC8\x98");          // UTF-8 stays
    EXPECT_EQ(plainTextAsUtf8("pre\xE7o \x80"), "pre\xC3\xA7o \xE2\x82\xAC"); // Windows-1252
}

} // namespace
} // namespace qvn::ui
