/*
 * Checks how settings are parsed from text, loaded from a file and located. Parsing and loading a
 * missing file do not throw for a bad or absent value; the error comes when the setting is
 * dereferenced, which is why many tests apply "*" to a member. Loading does refuse at once a file
 * with loose permissions or a path that is not a regular file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "settings/Settings.h"
#include "support/TempDrive.h"

namespace qvn::settings {
namespace {

// The letter case of sections and keys is mixed on purpose. "Multiplier" stands in two sections
// with different values, so a lookup that ignored the section would show.
const char* const sample = R"(
[connection]
FTPHOST = 3132
FtpPort = 2121
[Scramble]
Key = 4660
Multiplier = 16
Addend = 7
[Challenge]
SliceStart = 2
Multiplier = 3
[Drives]
c = /srv/c
D = /srv/d
[DriveTypes]
d = Removable
)";

TEST(Settings, SectionsAndKeysIgnoreCase)
{
    const Settings settings = Settings::parse(sample, "/etc/q.ini");
    // The host is stored as hex text: 3132 is the bytes 0x31 0x32, which read "12".
    EXPECT_EQ(settings.connection.host->bytes, "12");
    EXPECT_EQ(*settings.connection.port, 2121);
    // Without a FtpPort setting the port is 21, so dereferencing it does not throw.
    EXPECT_EQ(*Settings::parse("", "/etc/q.ini").connection.port, 21);
    const ScrambleConstants& scramble = *settings.scramble;
    EXPECT_EQ(scramble.key, 4660);
    EXPECT_EQ(scramble.addend, 7);
    EXPECT_EQ(settings.challenge->sliceStart, 2);
}

// A bad value is named only when a command asks for it; the rest of the file
// stays usable.
TEST(Settings, ProblemsNameTheSettingAndTheFile)
{
    // The sample has no FtpUser, and "3G" holds a character that is no hex digit; parsing must
    // accept both and leave the complaint to the use of the value.
    const Settings settings = Settings::parse(sample + std::string("[Archive]\nPassword = 3G\n"), "/etc/q.ini");
    const Settings oddChallenge = Settings::parse("[Challenge]\nSliceStart = 0x10\nMultiplier = 3\n", "/etc/q.ini");
    // Each entry only dereferences one setting. The lambdas hold references to the two Settings
    // objects above, which must therefore outlive the table.
    const struct {
        std::function<void()> use;
        const char* message;
    } cases[] = {
        {[&] { *settings.connection.user; }, "The setting [Connection] FtpUser is missing from /etc/q.ini."},
        {[&] { *settings.archive.password; }, "The setting [Archive] Password is not hex text in /etc/q.ini."},
        {[&] { *oddChallenge.challenge; },
         "The setting [Challenge] SliceStart is not a whole number in /etc/q.ini."},
    };
    for (const auto& c : cases) {
        try {
            c.use();
            ADD_FAILURE() << "no error for: " << c.message;
        } catch (const SettingsError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // A good value is still readable after the errors about its neighbours.
    EXPECT_EQ(settings.connection.host->bytes, "12");
}

TEST(Settings, DriveMapComesFromTheFile)
{
    const platform::DriveMap map = *Settings::parse(sample, "/etc/q.ini").drives;
    ASSERT_NE(map.find('C'), nullptr);
    EXPECT_EQ(map.find('c')->hostRoot, "/srv/c");
    EXPECT_EQ(map.find('D')->type, platform::DriveType::Removable);
    // Z is not in the sample, yet it maps to the host's root, while the equally unlisted E is
    // unknown and gives a null pointer.
    EXPECT_EQ(map.find('Z')->hostRoot, "/");
    EXPECT_EQ(map.find('E'), nullptr);
}

TEST(Settings, RefusesBadDriveEntries)
{
    // In turn: a drive name longer than one letter, a host folder that is not absolute, an unknown
    // drive type, and a type for a drive that [Drives] does not list.
    EXPECT_THROW(*Settings::parse("[Drives]\nCC = /x\n", "f").drives, SettingsError);
    EXPECT_THROW(*Settings::parse("[Drives]\nC = relative\n", "f").drives, SettingsError);
    EXPECT_THROW(*Settings::parse("[Drives]\nC = /x\n[DriveTypes]\nC = floppy\n", "f").drives, SettingsError);
    EXPECT_THROW(*Settings::parse("[DriveTypes]\nE = fixed\n", "f").drives, SettingsError);
}

TEST(Settings, FileOthersCanReadOrChangeIsRefused)
{
    test::TempDrive temp;
    const std::string path = temp.root() + "/qvnlink.ini";
    test::TempDrive::writeFile(path, sample);
    // Each mode adds to 0600 a read or write bit for the group, for others or for both. The group
    // counts as other users: 0620 is refused just as 0602 is.
    const struct {
        mode_t mode;
        const char* problem;
    } cases[] = {{0644, " can be read by other users"}, {0604, " can be read by other users"},
                 {0620, " can be changed by other users"}, {0602, " can be changed by other users"}};
    for (const auto& c : cases) {
        ::chmod(path.c_str(), c.mode);
        try {
            Settings::load(path);
            ADD_FAILURE() << "a loose file was accepted: " << std::oct << c.mode;
        } catch (const SettingsError& error) {
            // The message must name the file with its problem and also give the command that cures
            // it.
            EXPECT_NE(std::string(error.what()).find(path + c.problem), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("chmod 600 " + path), std::string::npos);
        }
    }
    ::chmod(path.c_str(), 0600);
    const Settings settings = Settings::load(path);
    EXPECT_TRUE(settings.fileExists);
    // 3 comes from [Challenge]; the 16 under the same key in [Scramble] must not leak in.
    EXPECT_EQ(settings.challenge->multiplier, 3);
}

TEST(Settings, MissingFileGivesEmptySettingsThatSayTheFileIsMissing)
{
    test::TempDrive temp;
    const std::string path = temp.root() + "/none.ini";
    // Loading must succeed here; the missing file is reported only when a value is asked for.
    const Settings settings = Settings::load(path);
    EXPECT_FALSE(settings.fileExists);
    try {
        *settings.connection.host;
        FAIL() << "a value from a missing file";
    } catch (const SettingsError& error) {
        EXPECT_STREQ(error.what(), ("The settings file " + path +
                                    " does not exist, so the setting [Connection] FtpHost is missing.\n"
                                    "README.md (\"Settings file\") tells how to write one.")
                                       .c_str());
    }
}

TEST(Settings, AFolderIsNoSettingsFile)
{
    // The folder is made private first, so that the permission check cannot be what refuses it.
    test::TempDrive temp;
    ::chmod(temp.root().c_str(), 0700);
    try {
        Settings::load(temp.root());
        FAIL() << "a folder was read as settings";
    } catch (const SettingsError& error) {
        EXPECT_NE(std::string(error.what()).find(temp.root() + " is not a regular file"), std::string::npos)
            << error.what();
    }
}

// The order is the argument, QVNLINK_CONFIG, XDG_CONFIG_HOME, then ".config" under HOME. Each
// variable is cleared before the next one is tried, since it would otherwise win.
TEST(Settings, LocateFollowsArgumentThenEnvironment)
{
    ::setenv("QVNLINK_CONFIG", "/from/env.ini", 1);
    EXPECT_EQ(Settings::locate(std::string("/from/arg.ini")), "/from/arg.ini");
    EXPECT_EQ(Settings::locate(std::nullopt), "/from/env.ini");
    ::unsetenv("QVNLINK_CONFIG");
    ::setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(Settings::locate(std::nullopt), "/xdg/qvnlink/qvnlink.ini");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "/home/op", 1);
    EXPECT_EQ(Settings::locate(std::nullopt), "/home/op/.config/qvnlink/qvnlink.ini");
}

TEST(Settings, HexRoundTrip)
{
    // The length is given because the first byte is zero and would end the literal.
    const std::string bytes("\x00\x7F\x80\xFF", 4);
    EXPECT_EQ(toHex(bytes), "007F80FF");
    EXPECT_EQ(fromHex("007f80FF"), bytes);
    // Three digits do not make whole bytes, so the text is refused and not padded.
    EXPECT_EQ(fromHex("ABC"), std::nullopt);
    EXPECT_EQ(fromHex("zz"), std::nullopt);
}

} // namespace
} // namespace qvn::settings
