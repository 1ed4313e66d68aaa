/*
 * Checks wildcard matching by itself, then file searches over a small folder tree that is rebuilt
 * for each fixture test. The tree is written through host paths, while the searches name it
 * through drive C:, so drive mapping is exercised along with the matching. Most searches are
 * reduced to a map from name to attributes, which lets a test compare a whole result set without
 * caring about its order. A separate test keeps the raw sequence and checks the order itself.
 */
#include "platform/FileSearch.h"

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "support/TempDrive.h"

namespace qvn::platform {
namespace {

using test::TempDrive;

struct WildcardCase {
    const char* name;
    const char* pattern;
    bool matches;
};

TEST(Wildcard, MatchesTheWindowsWay)
{
    // Both "*.*" and "noext.*" accept a name without a dot, so a missing extension counts as an
    // empty one; "noextx" still fails, because the part before the dot must match in full. Letters
    // compare without regard to case only in ASCII: "REPORT.PDF" matches "report.pdf", but byte C9
    // does not match E9.
    const WildcardCase cases[] = {
        {"report.pdf", "*.*", true},
        {"noext", "*.*", true},
        {".hidden", "*.*", true},
        {".", "*.*", true},
        {"..", "*", true},
        {"noext", "noext.*", true},
        {"noext.txt", "noext.*", true},
        {"noextx", "noext.*", false},
        {"REPORT.PDF", "report.pdf", true},
        {"report.pdf", "*.PDF", true},
        {"report.pdfx", "*.pdf", false},
        {"report.pdf", "*.zip", false},
        {"x.tar.gz", "*.gz", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abcd", "a*d", true},
        {"abcdx", "a*d", false},
        {"aXbXc", "a*b*c", true},
        {"axxbyyc", "a*b*c", true},
        {"acb", "a*b*c", false},
        {"", "*", true},
        {"a", "", false},
        {"\xe9t\xe9.txt", "\xe9*.txt", true},
        {"\xc9t\xe9.txt", "\xe9*.txt", false},
    };
    for (const WildcardCase& c : cases)
        EXPECT_EQ(matchesWildcard(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

class FileSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The returned text is the host folder behind C:, so a file written as data + "/a.txt" is
        // found later as C:\data\a.txt.
        const std::string data = drive_.mapDrive('C') + "/data";
        TempDrive::writeFile(data + "/a.txt", "aa");
        TempDrive::writeFile(data + "/B.TXT", "b");
        TempDrive::writeFile(data + "/noext", "");
        TempDrive::writeFile(data + "/.hidden", "h");
        TempDrive::writeFile(data + "/ro.txt", "r");
        // Comes after the write, since a read-only file could refuse its content.
        TempDrive::makeReadOnly(data + "/ro.txt");
        TempDrive::writeFile(data + "/sub/inner.txt", "i");
        std::filesystem::create_directories(data + "/.hiddendir");
    }

    // Name -> attributes of what a search finds.
    static std::map<std::string, unsigned> found(const std::string& pattern, unsigned mask)
    {
        // Keyed by name, so the order of the search is lost and a name listed twice would appear
        // once. The test of the order compares a vector instead and would show both.
        std::map<std::string, unsigned> result;
        for (const SearchRec& rec : findFiles(pattern, mask))
            result[rec.name] = rec.attributes;
        return result;
    }

    TempDrive drive_;
};

TEST_F(FileSearchTest, AttributeMaskDecidesHiddenSystemAndFolderEntries)
{
    using Found = std::map<std::string, unsigned>;
    const Found files = {{"B.TXT", attr::Archive},
                         {"a.txt", attr::Archive},
                         {"noext", attr::Archive},
                         {"ro.txt", attr::Archive | attr::ReadOnly}};
    // ReadOnly and Archive in the mask neither add nor remove entries: ro.txt is listed with mask
    // 0 too, and its ReadOnly bit is reported either way.
    EXPECT_EQ(found("C:\\data\\*.*", 0), files);
    EXPECT_EQ(found("C:\\data\\*.*", attr::ReadOnly | attr::Archive), files);

    Found withFolders = files;
    withFolders.insert({{".", attr::Directory}, {"..", attr::Directory}, {"sub", attr::Directory}});
    // Directory adds folders to the plain files instead of selecting folders alone. The folder
    // .hiddendir stays out, because it needs the Hidden bit as well.
    EXPECT_EQ(found("C:\\data\\*.*", attr::Directory), withFolders);

    Found withHidden = files;
    withHidden.insert({".hidden", attr::Hidden | attr::Archive});
    EXPECT_EQ(found("C:\\data\\*.*", attr::Hidden), withHidden);

    Found everything = withFolders;
    everything.insert({{".hidden", attr::Hidden | attr::Archive}, {".hiddendir", attr::Hidden | attr::Directory}});
    EXPECT_EQ(found("C:\\data\\*.*", attr::AnyFile), everything);
}

TEST_F(FileSearchTest, ListsDotEntriesFirstThenByName)
{
    std::vector<std::string> names;
    for (const SearchRec& rec : findFiles("C:\\data\\*.*", attr::AnyFile))
        names.push_back(rec.name);
    // Names sort without regard to case: a.txt comes before B.TXT, where plain byte order would
    // put "B" (66) before "a" (97).
    const std::vector<std::string> expected = {".", "..", ".hidden", ".hiddendir", "a.txt", "B.TXT", "noext",
                                               "ro.txt", "sub"};
    EXPECT_EQ(names, expected);
}

TEST_F(FileSearchTest, PatternsPathsAndSizes)
{
    using Found = std::map<std::string, unsigned>;
    EXPECT_EQ(found("C:\\data\\*.txt", 0), (Found{{"B.TXT", attr::Archive}, {"a.txt", attr::Archive},
                                                  {"ro.txt", attr::Archive | attr::ReadOnly}}));
    // A folder text that ends in "\" doubles the separator; it reaches the same folder.
    EXPECT_EQ(found("C:\\data\\\\*.*", 0), found("C:\\data\\*.*", 0));
    // The result carries the name as stored, a.txt, and not the spelling that was searched for.
    EXPECT_EQ(found("c:/data/A.TXT", 0), (Found{{"a.txt", attr::Archive}}));
    // A missing folder or drive gives an empty result and no exception.
    EXPECT_TRUE(found("C:\\missing\\*.*", attr::AnyFile).empty());
    EXPECT_TRUE(found("Q:\\*.*", attr::AnyFile).empty());

    const std::vector<SearchRec> a = findFiles("C:\\data\\a.txt", 0);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].size, 2);
    EXPECT_GT(a[0].modified, 0);
}

TEST_F(FileSearchTest, ADriveRootHasNoDotEntries)
{
    const auto root = found("C:\\*.*", attr::AnyFile);
    // The mask includes folders, so the absence of "." and ".." comes from the root itself.
    EXPECT_EQ(root, (std::map<std::string, unsigned>{{"data", attr::Directory}}));
}

TEST_F(FileSearchTest, SearchesTheCurrentDirectoryWithoutAFolder)
{
    ASSERT_TRUE(std::filesystem::exists(drive_.host("C:\\data\\sub")));
    std::filesystem::current_path(drive_.host("C:\\data\\sub"));
    EXPECT_EQ(found("*.*", 0), (std::map<std::string, unsigned>{{"inner.txt", attr::Archive}}));
    // Without a separator after the colon, the text means the current folder of C:, here
    // C:\data\sub, and not the root.
    EXPECT_EQ(found("C:*.txt", 0), (std::map<std::string, unsigned>{{"inner.txt", attr::Archive}}));
}

TEST_F(FileSearchTest, AttributesOfOneEntry)
{
    EXPECT_EQ(fileAttributes("C:\\data\\ro.txt"), attr::Archive | attr::ReadOnly);
    EXPECT_EQ(fileAttributes("C:\\data\\.hidden"), attr::Archive | attr::Hidden);
    EXPECT_EQ(fileAttributes("C:\\data\\sub\\"), attr::Directory);
    // The failure value has all 32 bits set, Directory and Hidden among them, so a caller must
    // compare with it before testing single bits.
    EXPECT_EQ(fileAttributes("C:\\data\\missing"), 0xFFFFFFFFu);
    EXPECT_EQ(fileAttributes("Q:\\data"), 0xFFFFFFFFu);

    const std::optional<SearchRec> one = findFile("C:\\data\\ro.txt");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->name, "ro.txt");
    EXPECT_EQ(one->attributes, attr::Archive | attr::ReadOnly);
    // A lookup of one file must agree with a search for the same name; at(0) throws on an empty
    // result instead of reading past its end.
    EXPECT_EQ(one->size, findFiles("C:\\data\\ro.txt", 0).at(0).size);
    EXPECT_EQ(one->modified, findFiles("C:\\data\\ro.txt", 0).at(0).modified);
    EXPECT_FALSE(findFile("C:\\data\\sub")) << "a folder is no file";
    EXPECT_FALSE(findFile("C:\\data\\missing"));
    EXPECT_FALSE(findFile("C:\\data\\*.txt")) << "no wildcards";
}

} // namespace
} // namespace qvn::platform
