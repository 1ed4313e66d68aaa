// Modification times through an add and an extract, beside Info-ZIP's zip
// and unzip. The extended timestamp holds seconds since 1970 as an unsigned
// 32-bit value (up to 2106-02-07), the DOS date and time 1980 to 2107 in
// local time: an add leaves out a timestamp that does not fit and keeps a
// DOS date past 2107 at its last day, and an extract restores what unzip
// restores from the same archive, except where unzip errs: it reads a DOS
// date after February 2100 a day late (it counts 2100 as a leap year).
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>

#include "EngineFixture.h"

namespace qvn::test {
namespace {

using Times = std::map<std::string, std::string>; // file name -> local time

// Regression: times after 2038-01-19 came back as 1901 to 1970 (the
// timestamp read as signed); after 2106 the stored timestamp wrapped, and
// past 2107 the DOS date kept the month and day of a year it cannot hold.
const struct {
    const char* file;
    const char* modified; // local time
    const char* restored;
    const char* restoredByUnzip;
} Cases[] = {
    {"1970.txt", "1970-01-02 00:00:10", "1970-01-02 00:00:10", "1970-01-02 00:00:10"},
    {"1979.txt", "1979-06-01 12:00:00", "1979-06-01 12:00:00", "1979-06-01 12:00:00"},
    {"1980.txt", "1980-01-01 00:00:00", "1980-01-01 00:00:00", "1980-01-01 00:00:00"},
    {"2037.txt", "2037-06-01 12:00:00", "2037-06-01 12:00:00", "2037-06-01 12:00:00"},
    {"2038.txt", "2038-01-20 12:00:00", "2038-01-20 12:00:00", "2038-01-20 12:00:00"},
    {"2040.txt", "2040-06-01 12:00:00", "2040-06-01 12:00:00", "2040-06-01 12:00:00"},
    {"2106.txt", "2106-01-01 12:00:00", "2106-01-01 12:00:00", "2106-01-01 12:00:00"},
    // Beyond the timestamp: the DOS date alone, which unzip reads a day late.
    {"2107.txt", "2107-06-01 12:00:00", "2107-06-01 12:00:00", "2107-06-02 12:00:00"},
    {"2110.txt", "2110-06-01 12:00:00", "2107-12-31 23:59:58", "2108-01-01 23:59:58"},
};

class Dates : public EngineTest {
protected:
    void SetUp() override
    {
        std::string script = "import os, time\n";
        for (const auto& c : Cases) {
            write(src_ + c.file, c.file);
            script += "t = time.mktime(time.strptime('" + std::string(c.modified) + "', '%Y-%m-%d %H:%M:%S'))\n"
                      "os.utime('" + peer(src_ + c.file) + "', (t, t))\n";
        }
        ASSERT_EQ(python(script), 0);
    }

    // The local modification times of the case files in a folder.
    Times timesIn(const std::string& folderText)
    {
        std::string script = "import os, time\n";
        for (const auto& c : Cases)
            script += "print(time.strftime('%Y-%m-%d %H:%M:%S', time.localtime(os.stat('" +
                      peer(folderText + "\\" + c.file) + "').st_mtime)))\n";
        std::string output;
        EXPECT_EQ(python(script, &output), 0) << output;
        Times times;
        std::size_t at = 0;
        for (const auto& c : Cases) {
            times[c.file] = output.substr(at, 19);
            at += 20;
        }
        return times;
    }

    // Extracts an archive with the extract engine into a folder.
    void extractWithEngine(const std::string& archive, const std::string& folderText)
    {
        std::filesystem::create_directories(host(folderText));
        ScriptedCallback cb;
        UnzBlock block(cb, archive, folderText);
        EXPECT_EQ(block.run(), static_cast<std::int32_t>(std::size(Cases)));
    }

    // Extracts an archive with unzip into a new folder.
    void extractWithUnzip(const std::string& archive, const std::string& folderText)
    {
        std::string output;
        EXPECT_EQ(shell("unzip -q -d '" + peer(folderText) + "' '" + peer(archive) + "'", &output), 0) << output;
    }
};

TEST_F(Dates, RestoredAsUnzipRestoresThem)
{
    ScriptedCallback add;
    ASSERT_EQ(addAll(add), static_cast<std::int32_t>(std::size(Cases)));
    extractWithEngine(zip_, out_);
    extractWithUnzip(zip_, "C:\\by-unzip");
    const Times ours = timesIn(out_);
    const Times unzips = timesIn("C:\\by-unzip");
    for (const auto& c : Cases) {
        // A 32-bit time_t (32-bit Windows) holds no file time after 2038-01-19.
        if (sizeof(std::time_t) < 8 && std::string(c.restored) >= "2038-01-19")
            continue;
        EXPECT_EQ(ours.at(c.file), c.restored) << c.file;
        EXPECT_EQ(unzips.at(c.file), c.restoredByUnzip) << c.file;
    }

    // An archive of zip's own, whose timestamps after 2106 wrap.
    std::string output;
    ASSERT_EQ(shell("cd '" + peer(src_) + "' && zip -q '" + peer("C:\\zip\\infozip.zip") + "' *.txt", &output), 0)
        << output;
    extractWithEngine("C:\\zip\\infozip.zip", "C:\\from-infozip");
    extractWithUnzip("C:\\zip\\infozip.zip", "C:\\infozip-by-unzip");
    const Times fromZip = timesIn("C:\\from-infozip");
    const Times byUnzip = timesIn("C:\\infozip-by-unzip");
    for (const auto& c : Cases) {
        if (sizeof(std::time_t) < 8 && std::string(c.restored) >= "2038-01-19")
            continue;
        EXPECT_EQ(fromZip.at(c.file), byUnzip.at(c.file)) << c.file;
    }
}

} // namespace
} // namespace qvn::test
