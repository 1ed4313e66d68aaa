// The archive component and the extract engine read an archive alike: for
// every archive of the table, the entries the component lists are the ones
// the engine extracts or reports as skipped, or the engine's run fails as a
// whole with its reason. Never does the engine see other entries, nor does
// a run end quietly with less.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "support/ScriptedUi.h"
#include "support/TempDrive.h"
#include "zip/EngineRun.h"
#include "zip/Engines.h"
#include "zip/ExecBlocks.h"
#include "zip/TZip.h"
#include "zip/ZipException.h"
#include "zip/ZipFixture.h"

namespace qvn::zip {
namespace {

namespace fs = std::filesystem;
using test::FixtureArchive;
using test::TempDrive;
using Names = std::set<std::string>;

std::string slashed(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// What the engine made of an archive.
struct Extraction {
    Names extracted;
    Names skipped;
    std::string failure; // the reason of a run that failed as a whole
};

class Agreement : public ::testing::Test {
protected:
    // The component's list, or nullopt when it refuses the archive.
    std::optional<Names> listed()
    {
        TZip zip(ui);
        try {
            zip.OpenZipFile("C:\\a.zip");
        } catch (const ZipException&) {
            return std::nullopt;
        }
        Names names;
        for (const TFileInfo& info : zip.FileInfos)
            names.insert(slashed(info.FileName));
        return names;
    }

    // Everything the engine extracts into a fresh folder, with its skips.
    // An archive the component refuses is given to the engine directly.
    Extraction extracted(bool componentRefuses)
    {
        // An extract leaves the current directory in its destination, which
        // Windows does not remove while it is one.
        fs::current_path(c);
        fs::remove_all(c + "/out");
        fs::create_directories(c + "/out");
        Extraction result;
        TZip zip(ui);
        zip.ShowProgressDialog = false;
        try {
            if (componentRefuses) {
                zip.ZipFileName = "C:\\a.zip";
                EXPECT_TRUE(loadedEngines().LoadUnzDll());
                EngineRun run(zip);
                UnzRunBlock block(run, "C:\\out\\");
                run.raiseFailure(run.execute(false, [&] { return loadedEngines().UnzDllExec(block.params()); }));
            } else {
                zip.OpenZipFile("C:\\a.zip");
                zip.ExtractBaseDir = "C:\\out";
                zip.ExtractOptions = 16; // folders recreated, files overwritten
                zip.Extract();
            }
        } catch (const ZipException& error) {
            result.failure = error.what();
        }
        for (const auto& entry : fs::recursive_directory_iterator(c + "/out"))
            if (entry.is_regular_file())
                result.extracted.insert(fs::relative(entry.path(), c + "/out").generic_string());
        for (const SkippedFile& skipped : zip.LastRun().SkippedFiles)
            result.skipped.insert(slashed(skipped.Name));
        return result;
    }

    TempDrive drive;
    std::string c = drive.mapDrive('C');
    test::ScriptedUi ui;
};

// A copy of the archive's central header of entry `index` appended to its
// directory, counted in the end record: two entries on one local header.
std::string withEntryTwice(const FixtureArchive& archive, std::size_t index)
{
    const std::string bytes = archive.bytes();
    const std::string central = archive.centralDirectory();
    std::size_t at = 0;
    for (std::size_t i = 0; i < index; ++i)
        at += 46 + archive.entries[i].name.size();
    const std::string header = central.substr(at, 46 + archive.entries[index].name.size());
    FixtureArchive twice = archive;
    twice.totalEntries = static_cast<std::uint16_t>(archive.entries.size() + 1);
    twice.centralDirSize = static_cast<std::uint32_t>(central.size() + header.size());
    const std::string locals = bytes.substr(0, bytes.size() - 22 - central.size());
    return locals + central + header + twice.endRecord(static_cast<std::uint32_t>(locals.size()));
}

TEST_F(Agreement, TheEngineExtractsWhatTheComponentLists)
{
    const FixtureArchive two{{{"a.txt", "alpha"}, {"sub/b.txt", "beta"}}};
    const std::string bytes = two.bytes();
    FixtureArchive commented = two;
    commented.comment = "a comment";
    FixtureArchive longestComment = two;
    longestComment.comment = std::string(65535, 'c');
    FixtureArchive undercounted{{{"a.txt", "1"}, {"b.txt", "2"}, {"c.txt", "3"}}};
    undercounted.totalEntries = 2;
    FixtureArchive hugeOffset = two;
    hugeOffset.centralDirOffset = 0x7FFFFF00;
    FixtureArchive stub = two;
    stub.prefix = "MZ" + std::string(600, '\0');
    FixtureArchive signatureInComment = two;
    signatureInComment.comment = std::string("PK\5\6", 4) + std::string(18, '\0');
    // Three bytes cut out of the first entry's data.
    std::string hole = bytes;
    hole.erase(30 + 5 + 1, 3);
    // The second entry's local header overwritten.
    std::string noLocalHeader = bytes;
    noLocalHeader.replace(30 + 5 + 5, 4, "JUNK");

    const struct {
        const char* archive;
        std::string bytes;
    } cases[] = {
        {"two entries", bytes},
        {"one byte after the comment", commented.bytes() + "x"},
        {"data after the comment", commented.bytes() + std::string(100, '#')},
        {"comment cut short", commented.bytes().substr(0, commented.bytes().size() - 4)},
        {"the longest comment", longestComment.bytes()},
        {"end signature inside the comment", signatureInComment.bytes()},
        {"data ahead of the archive", stub.bytes()},
        {"end record undercounting its directory", undercounted.bytes()},
        {"huge central-directory offset", hugeOffset.bytes()},
        {"hole cut in the data", hole},
        {"local header missing", noLocalHeader},
        {"two entries on one local header", withEntryTwice(two, 0)},
        {"no archive", std::string(5000, 'z')},
        {"central directory beyond the start", bytes.substr(bytes.size() - 22 - two.centralDirectory().size() + 10)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.archive);
        TempDrive::writeFile(c + "/a.zip", test.bytes);
        const std::optional<Names> names = listed();
        const Extraction engine = extracted(!names);
        if (!names) {
            EXPECT_FALSE(engine.failure.empty()) << "the engine reads what the component refuses";
            continue;
        }
        if (!engine.failure.empty()) {
            EXPECT_TRUE(engine.extracted.empty()) << engine.failure;
            continue;
        }
        Names seen = engine.extracted;
        seen.insert(engine.skipped.begin(), engine.skipped.end());
        EXPECT_EQ(seen, *names);
        EXPECT_EQ(engine.extracted.size() + engine.skipped.size(), names->size()) << "each entry once";
    }
}

} // namespace
} // namespace qvn::zip
