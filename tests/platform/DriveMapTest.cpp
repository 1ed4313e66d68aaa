/*
 * Checks the translation between drive-letter paths and host paths in both directions, and the
 * table of drives behind it. Nearly all tests start from sampleMap(), where one drive's root lies
 * inside another's. The expected paths differ by platform: on Windows an unmapped letter stays as
 * it is, elsewhere only Z: works without being mapped and stands for the host's root. The tables
 * are therefore written twice, while the tests of the drive table and the type names are shared.
 */
#include "platform/DriveMap.h"

#include <gtest/gtest.h>

#include "platform/Error.h"

namespace qvn::platform {
namespace {

#ifdef _WIN32
// On Windows a letter that is not mapped is the system's own drive, and host
// paths are Windows paths.
DriveMap sampleMap()
{
    DriveMap map;
    map.map('C', "Y:\\srv\\c");
    map.map('d', "Y:\\srv\\d\\");
    map.map('E', "Y:\\srv\\c\\sub", DriveType::Removable);
    return map;
}
#else
// The entries cover three special cases: 'd' is given in lower case, its root ends in a slash that
// must be cut, and the root of E lies below that of C, so that two drives fit the same host path.
DriveMap sampleMap()
{
    DriveMap map;
    map.map('C', "/srv/c");
    map.map('d', "/srv/d/");
    map.map('E', "/srv/c/sub", DriveType::Removable);
    return map;
}
#endif

// The same pair serves both directions: in the toPathText() tests, text holds the host path and
// host the expected drive path.
struct HostCase {
    const char* text;
    const char* host; // nullptr: no host path
};

#ifdef _WIN32
// Q: and the server share have no entry in the map and come back unchanged, since Windows can open
// them itself.
TEST(DriveMap, TurnsAbsolutePathTextsIntoHostPaths)
{
    const HostCase cases[] = {
        {"C:\\data\\report.pdf", "Y:\\srv\\c\\data\\report.pdf"},
        {"c:/data//report.pdf\\", "Y:\\srv\\c\\data\\report.pdf"},
        {"C:\\data\\old\\..\\report.pdf", "Y:\\srv\\c\\data\\report.pdf"},
        {"C:\\..\\..\\report.pdf", "Y:\\srv\\c\\report.pdf"},
        {"C:\\", "Y:\\srv\\c"},
        {"D:\\x", "Y:\\srv\\d\\x"},
        {"e:\\x", "Y:\\srv\\c\\sub\\x"},
        {"Q:\\x", "Q:\\x"},
        {"\\\\server\\share\\x", "\\\\server\\share\\x"},
    };
    const DriveMap map = sampleMap();
    for (const HostCase& c : cases)
        EXPECT_EQ(map.toHostPath(c.text).value_or("<none>"), c.host) << c.text;
}

// Roots are compared without regard to case, and both kinds of slash are accepted.
TEST(DriveMap, TurnsHostPathsIntoPathTextsThroughTheLongestRoot)
{
    const HostCase cases[] = {
        {"Y:\\srv\\c\\data\\f.txt", "C:\\data\\f.txt"},
        {"y:\\SRV\\C\\data\\f.txt", "C:\\data\\f.txt"},
        {"Y:\\srv\\c\\", "C:\\"},
        {"Y:\\srv\\c\\sub\\f.txt", "E:\\f.txt"},
        {"Y:\\srv\\c\\subway\\f.txt", "C:\\subway\\f.txt"},
        {"Y:/srv/c/./x/../y", "C:\\y"},
        {"Y:\\srv\\cc\\f.txt", "Y:\\srv\\cc\\f.txt"},
        {"Q:\\", "Q:\\"},
    };
    const DriveMap map = sampleMap();
    for (const HostCase& c : cases)
        EXPECT_EQ(map.toPathText(c.text), c.host) << c.text;
}

#else
// Repeated slashes, "." and a slash at the end vanish, and ".." cannot climb above the drive:
// "C:\..\..\report.pdf" stays below /srv/c. Paths without a drive letter, server shares and the
// unmapped Q: have no host path.
TEST(DriveMap, TurnsAbsolutePathTextsIntoHostPaths)
{
    const HostCase cases[] = {
        {"C:\\data\\report.pdf", "/srv/c/data/report.pdf"},
        {"c:\\data\\report.pdf", "/srv/c/data/report.pdf"},
        {"C:/data/report.pdf", "/srv/c/data/report.pdf"},
        {"C:\\data\\\\report.pdf", "/srv/c/data/report.pdf"},
        {"C:\\\\data//\\report.pdf\\", "/srv/c/data/report.pdf"},
        {"C:\\.\\data\\.\\report.pdf", "/srv/c/data/report.pdf"},
        {"C:\\data\\old\\..\\report.pdf", "/srv/c/data/report.pdf"},
        {"C:\\..\\..\\report.pdf", "/srv/c/report.pdf"},
        {"C:\\", "/srv/c"},
        {"C:", "/srv/c"},
        {"D:\\x", "/srv/d/x"},
        {"e:\\x", "/srv/c/sub/x"},
        {"Z:\\etc\\hosts", "/etc/hosts"},
        {"z:\\", "/"},
        {"Z:\\..", "/"},
        {"Q:\\x", nullptr},
        {"\\\\server\\share\\x", nullptr},
        {"\\x", nullptr},
        {"x\\y", nullptr},
        {"1:\\x", nullptr},
        {"", nullptr},
    };
    const DriveMap map = sampleMap();
    for (const HostCase& c : cases) {
        const std::optional<std::string> host = map.toHostPath(c.text);
        // A null pointer must not reach the comparison below, which reads it as a string, so the
        // cases without a host path are handled first.
        if (c.host == nullptr)
            EXPECT_FALSE(host.has_value()) << c.text << " -> " << host.value_or("");
        else
            EXPECT_EQ(host.value_or("<none>"), c.host) << c.text;
    }
}

// /srv/c/sub/f.txt fits both C and E, and E wins by its longer root. A root matches only whole
// path parts: "subway" stays on C, and /srv/cc is not under /srv/c but falls to Z:.
TEST(DriveMap, TurnsHostPathsIntoPathTextsThroughTheLongestRoot)
{
    const HostCase cases[] = {
        {"/srv/c/data/f.txt", "C:\\data\\f.txt"},
        {"/srv/c", "C:\\"},
        {"/srv/c/", "C:\\"},
        {"/srv/c/sub/f.txt", "E:\\f.txt"},
        {"/srv/c/subway/f.txt", "C:\\subway\\f.txt"},
        {"/srv/cc/f.txt", "Z:\\srv\\cc\\f.txt"},
        {"/srv/c/./x/../y", "C:\\y"},
        {"//srv//d//y", "D:\\y"},
        {"/etc", "Z:\\etc"},
        {"/", "Z:\\"},
    };
    const DriveMap map = sampleMap();
    for (const HostCase& c : cases)
        EXPECT_EQ(map.toPathText(c.text), c.host) << c.text;
}

#endif

TEST(DriveMap, KeepsDrivesByLetterInAnyCase)
{
    DriveMap map = sampleMap();
    // The next line dereferences the result, so a missing drive has to end the test here.
    ASSERT_NE(map.find('e'), nullptr);
    EXPECT_EQ(map.find('e')->type, DriveType::Removable);
#ifdef _WIN32
    EXPECT_EQ(map.find('D')->hostRoot, "Y:\\srv\\d");
#else
    EXPECT_EQ(map.find('D')->hostRoot, "/srv/d");
#endif
    // The drive is set through 'c' and read through 'C': both must reach the same entry.
    map.setType('c', DriveType::CdRom);
    EXPECT_EQ(map.find('C')->type, DriveType::CdRom);
    map.unmap('c');
    EXPECT_EQ(map.find('C'), nullptr);
    // Looking up a character that is no letter just finds nothing, while mapping it raises an
    // Error.
    EXPECT_EQ(map.find('1'), nullptr);
    EXPECT_THROW(map.map('1', "/x"), Error);
    // Q was never mapped, and setType() does not create an entry for it.
    EXPECT_THROW(map.setType('Q', DriveType::Fixed), Error);
}

// Names are matched in any case. The word for DriveType::Remote is "network", and unknown or empty
// text gives no type instead of a default.
TEST(DriveMap, ParsesDriveTypeNames)
{
    EXPECT_EQ(parseDriveType("fixed"), DriveType::Fixed);
    EXPECT_EQ(parseDriveType("Removable"), DriveType::Removable);
    EXPECT_EQ(parseDriveType("NETWORK"), DriveType::Remote);
    EXPECT_EQ(parseDriveType("cdrom"), DriveType::CdRom);
    EXPECT_EQ(parseDriveType("floppy"), std::nullopt);
    EXPECT_EQ(parseDriveType(""), std::nullopt);
}

} // namespace
} // namespace qvn::platform
