/*
 * Compares text conversions with tables of literal cases: decimal text to integer and back,
 * Windows paths split into parts, and ASCII upper-casing. The loops use non-fatal checks, so a
 * failing row does not hide the rows after it.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

#include "platform/Error.h"

namespace qvn::platform {
namespace {

struct IntegerCase {
    const char* text;
    std::int32_t value;
};

TEST(StrToInt, AcceptsDecimalTexts)
{
    // Leading spaces, leading zeros and one sign are accepted, and a long text passes as long as
    // its value fits. The smallest value is written as -2147483647 - 1 because 2147483648 does not
    // fit a 32-bit int.
    const IntegerCase cases[] = {
        {"0", 0},
        {"42", 42},
        {"007", 7},
        {"  12", 12},
        {"+5", 5},
        {"-5", -5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"000000000000000000001", 1},
    };
    for (const IntegerCase& c : cases)
        EXPECT_EQ(strToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RefusesAnythingElseWithItsMessage)
{
    // Spaces may lead but not trail, and a leading tab is refused. The last three texts are out of
    // range and must throw, not wrap.
    const char* const cases[] = {
        "", " ", "+", "-", "12 ", "1.5", "1e3", "0x10", "abc", "12a", "--1", "+-1", "\t1",
        "2147483648", "-2147483649", "99999999999999999999",
    };
    for (const char* text : cases) {
        try {
            strToInt(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const ConvertError& error) {
            EXPECT_EQ(std::string(error.what()), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

struct PathPartsCase {
    const char* path;
    const char* name;
    const char* folder;
    const char* extension;
    const char* drive;
};

TEST(PathParts, SplitWindowsPathTexts)
{
    // The folder keeps its last backslash, or the colon in "D:report.pdf". The extension is looked
    // for in the name alone, so the dot in "dir.v2" does not count.
    const PathPartsCase cases[] = {
        {"C:\\data\\report.pdf", "report.pdf", "C:\\data\\", ".pdf", "C:"},
        {"D:report.pdf", "report.pdf", "D:", ".pdf", "D:"},
        {"C:\\data\\", "", "C:\\data\\", "", "C:"},
        {"archive.zip.bak", "archive.zip.bak", "", ".bak", ""},
        {".zip.bak", ".zip.bak", "", ".bak", ""},
        {"C:\\dir.v2\\noext", "noext", "C:\\dir.v2\\", "", "C:"},
        {"\\\\server\\share\\f.txt", "f.txt", "\\\\server\\share\\", ".txt", "\\\\server\\share"},
        {"", "", "", "", ""},
    };
    for (const PathPartsCase& c : cases) {
        EXPECT_EQ(extractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(extractFilePath(c.path), c.folder) << c.path;
        EXPECT_EQ(extractFileExt(c.path), c.extension) << c.path;
        EXPECT_EQ(extractFileDrive(c.path), c.drive) << c.path;
    }
}

TEST(UpperCase, ChangesAsciiLettersOnly)
{
    EXPECT_EQ(upperCase("abc.Zip 1\xe9\xff"), "ABC.ZIP 1\xe9\xff");
    // The value lies beyond 32 bits, so intToStr must not narrow it.
    EXPECT_EQ(intToStr(-9000000000), "-9000000000");
}

} // namespace
} // namespace qvn::platform
