// Each question is shown with its own text, buttons, icon and default, and
// the files' facts under the text.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/Questions.h"

namespace qvn::ui {
namespace {

// 2021-03-07 09:05:12 local time.
std::time_t march7()
{
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so 121 is 2021 and 2 is March.
    local.tm_year = 121;
    local.tm_mon = 2;
    local.tm_mday = 7;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 12;
    // With -1 mktime works out for itself whether daylight saving time applies; a fixed 0 or 1
    // could move the hour in some time zones, and the texts expected below would no longer match.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

TEST(Questions, EachIsShownAsItsBox)
{
    // Each row pairs a box made by boxOf with what it must carry. In the two overwrite rows the
    // flag decides: true, the file on disk is older, gives the Information icon and Yes as
    // default; false gives Stop and No, so the default answer keeps the file on disk.
    const struct {
        MessageBoxRequest box;
        std::string text;
        Buttons buttons;
        Icon icon;
        Answer defaultButton;
    } cases[] = {
        {boxOf(OverwriteQuestion{"sub/f.txt", true, {}, {}}),
         "\"sub/f.txt\" is older than the zipped file.\nOverwrite this file? ...", Buttons::YesNoCancel,
         Icon::Information, Answer::Yes},
        {boxOf(OverwriteQuestion{"f.txt", false, {}, {}}),
         "\"f.txt\" is the same age or newer than the zipped file.\nDo you really want to overwrite this file? ...",
         Buttons::YesNoCancel, Icon::Stop, Answer::No},
        {boxOf(DamagedFileQuestion{"bad.txt"}),
         "\"bad.txt\" may be corrupted (CRC error).\nExtract this file anyway? ...", Buttons::YesNoCancel,
         Icon::Question, Answer::No},
        {boxOf(ReplaceFileQuestion{"D:\\old\\a.txt", "D:\\new\\a.txt", {}, {}}),
         "The file \"D:\\old\\a.txt\" already exists.\nReplace it with \"D:\\new\\a.txt\"?",
         Buttons::YesYesToAllNoCancel, Icon::Question, Answer::Yes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.box.text, c.text);
        EXPECT_EQ(c.box.caption, "") << "the application's title";
        EXPECT_EQ(c.box.buttons, c.buttons);
        EXPECT_EQ(c.box.icon, c.icon);
        EXPECT_EQ(c.box.defaultButton, c.defaultButton);
        EXPECT_EQ(c.box.facts, "") << "no facts known";
    }

    const InputBoxRequest first = boxOf(PasswordQuestion{"secret.txt", true});
    EXPECT_EQ(first.prompt, "A new password is required for \"secret.txt\"");
    EXPECT_EQ(first.caption, "");
    EXPECT_EQ(first.initialText, "");
    EXPECT_EQ(first.maxLength, 255);
    EXPECT_TRUE(first.secret) << "a password is not shown as it is typed";
    // The flag picks the prompt: true asks for a password, false says that the last one was wrong.
    EXPECT_EQ(boxOf(PasswordQuestion{"secret.txt", false}).prompt, "Password is invalid, please retry ...");
}

TEST(Questions, FactsStandUnderTheText)
{
    const FileFacts disk{1234567, march7()};
    // One minute later, so the times print as 09:05:12 and 09:06:12 and a mix-up of the two files
    // would show.
    const FileFacts archived{1, march7() + 60};
    EXPECT_EQ(describe(disk), "1,234,567 bytes, 2021-03-07 09:05:12");
    EXPECT_EQ(boxOf(OverwriteQuestion{"f.txt", false, disk, archived}).facts,
              "On disk: 1,234,567 bytes, 2021-03-07 09:05:12\nIn the archive: 1 byte, 2021-03-07 09:06:12");
    // Facts that are not known drop their whole line, label and line break included.
    EXPECT_EQ(boxOf(OverwriteQuestion{"f.txt", false, std::nullopt, archived}).facts,
              "In the archive: 1 byte, 2021-03-07 09:06:12");
    // Sizes at the edges: 0 takes the plural, and 999 has no comma yet.
    EXPECT_EQ(boxOf(ReplaceFileQuestion{"a", "b", FileFacts{0, march7()}, FileFacts{999, march7()}}).facts,
              "Existing: 0 bytes, 2021-03-07 09:05:12\nReplacement: 999 bytes, 2021-03-07 09:05:12");
}

} // namespace
} // namespace qvn::ui
