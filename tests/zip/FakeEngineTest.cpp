#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "platform/Error.h"
#include "support/ScriptedUi.h"
#include "support/SystemTempFolder.h"
#include "support/TempDrive.h"
#include "zip/EngineCallback.h"
#include "zip/Engines.h"
#include "zip/TZip.h"
#include "zip/ZipException.h"
#include "zip/ZipFixture.h"

// The runs around the engine, with run functions standing in for the
// libraries: for faults the real engines do not produce.
namespace qvn::zip {
namespace {

namespace fs = std::filesystem;
using test::FixtureArchive;
using test::TempDrive;

class FakeEngines : public Engines {
public:
    bool LoadZipDll() override { return loads; }
    bool LoadUnzDll() override { return loads; }
    void UnloadDlls() override { ++unloads; }
    std::int32_t ZipDllExec(TZipExecParams& params) override { return runZip(params); }
    std::int32_t UnzDllExec(TUnzExecParams& params) override { return runUnz(params); }

    bool loads = true;
    int unloads = 0;
    std::function<std::int32_t(TZipExecParams&)> runZip;
    std::function<std::int32_t(TUnzExecParams&)> runUnz;
};

// One message from the engine to the callback of the block's caller.
std::int32_t tell(void* caller, std::uint32_t code, std::int32_t value = 0, const std::string& text = {})
{
    TZEDCallbackInfo info{};
    info.caller = caller;
    info.messageCode = code;
    info.value = value;
    text.copy(info.text, sizeof info.text - 1);
    return EngineCallback(&info);
}

// A new archive written as the engines write one: beside the old one, then
// renamed over it (never in place).
void replaceArchive(const std::string& archive, const std::string& bytes)
{
    TempDrive::writeFile(archive + ".new", bytes);
    fs::rename(archive + ".new", archive);
}

class FakeEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(drive.root() + "/tmp");
        tempFolder.emplace((drive.root() + "/tmp").c_str());
        TempDrive::writeFile(c + "/a.zip", original.bytes());
        zip.OpenZipFile("C:\\a.zip");
        zip.FileSpecs = {"*.*"};
    }
    bool tempFolderEmpty() const { return fs::is_empty(drive.root() + "/tmp"); }

    TempDrive drive;
    std::optional<test::SystemTempFolder> tempFolder;
    std::string c = drive.mapDrive('C');
    FixtureArchive original{{{"kept.txt", "1"}}};
    test::ScriptedUi ui;
    FakeEngines engines;
    TZip zip{ui, engines};
};

TEST_F(FakeEngine, CancelPutsBackWhatTheEngineWrote)
{
    engines.runZip = [this](TZipExecParams& params) {
        replaceArchive(c + "/a.zip", FixtureArchive{{{"new.txt", "2"}, {"more.txt", "3"}}}.bytes());
        ui.pressCancel();
        EXPECT_EQ(tell(params.caller, 1), -1);
        return 2;
    };
    zip.AddBaseDir = "C:\\";
    EXPECT_EQ(zip.Add(), 2);
    EXPECT_EQ(TempDrive::readFile(c + "/a.zip"), original.bytes());
    ASSERT_EQ(zip.FileInfos.size(), 1U) << "read again after the restore";
    EXPECT_EQ(zip.FileInfos[0].FileName, "kept.txt");
    EXPECT_EQ(zip.AddBaseDir, "");
    EXPECT_TRUE(tempFolderEmpty());
}

TEST_F(FakeEngine, ErrorInTheCallbackIsRaisedAfterTheRunAndUndoesIt)
{
    zip.OnZEDProgressEvent = [](TZip&, const std::string&, std::int32_t, std::int32_t) {
        throw platform::FileError("handler failed");
    };
    engines.runZip = [this](TZipExecParams& params) {
        replaceArchive(c + "/a.zip", "written after all");
        EXPECT_EQ(tell(params.caller, 2, 10), -1);
        return 1; // its count: the archive it wrote is in place
    };
    EXPECT_THROW(zip.Add(), platform::FileError);
    EXPECT_EQ(TempDrive::readFile(c + "/a.zip"), original.bytes());
    EXPECT_EQ(zip.ProgressForm(), nullptr);
    EXPECT_EQ(ui.progressLog().back(), "free");
    EXPECT_FALSE(zip.LastRun().Failure);
    EXPECT_TRUE(tempFolderEmpty());
}

// The engine's report of a run that failed as a whole is the run's error,
// with the engine's reason; the archive is as it was.
TEST_F(FakeEngine, ARunFailureIsRaisedWithItsReason)
{
    engines.runZip = [](TZipExecParams& params) {
        EXPECT_EQ(tell(params.caller, QVN_MSG_RUN_FAILED, ENOSPC, "cannot write the new archive"), 0);
        return QVN_RUN_FAILED;
    };
    try {
        zip.Add();
        ADD_FAILURE() << "the failure ended as success";
    } catch (const ZipException& error) {
        EXPECT_STREQ(error.what(), "cannot write the new archive");
        EXPECT_EQ(error.systemCode(), ENOSPC);
        EXPECT_EQ(error.entry(), "C:\\a.zip");
    }
    EXPECT_EQ(TempDrive::readFile(c + "/a.zip"), original.bytes());
    EXPECT_EQ(fs::hard_link_count(c + "/a.zip"), 1U) << "no second name left behind";

    // Reported after a cancel too, and with a text of its own when the
    // engine gives none; a new archive the failed add created goes again.
    TZip fresh(ui, engines);
    fresh.OpenZipFile("C:\\new.zip");
    fresh.FileSpecs = {"*.*"};
    engines.runZip = [this](TZipExecParams& params) {
        ui.pressCancel();
        EXPECT_EQ(tell(params.caller, QVN_MSG_RUN_FAILED), -1);
        return QVN_RUN_FAILED;
    };
    EXPECT_THROW(
        {
            try {
                fresh.Add();
            } catch (const ZipException& error) {
                EXPECT_STREQ(error.what(), "The engine library could not complete the run.");
                throw;
            }
        },
        ZipException);
    EXPECT_FALSE(fs::exists(c + "/new.zip"));

    engines.runUnz = [](TUnzExecParams& params) {
        tell(params.caller, QVN_MSG_RUN_FAILED, 0, "this is not a ZIP archive");
        return QVN_RUN_FAILED;
    };
    EXPECT_THROW(zip.Extract(), ZipException);
}

// A run that failed put nothing in place: when the archive differs after it,
// another program replaced it meanwhile (the engine refuses to replace it
// then), and its archive is not replaced by the old one either.
TEST_F(FakeEngine, AnArchiveAnotherProgramReplacedDuringAFailedRunStays)
{
    engines.runZip = [this](TZipExecParams& params) {
        replaceArchive(c + "/a.zip", "another program's archive");
        tell(params.caller, QVN_MSG_RUN_FAILED, 0, "the archive was replaced or changed by another program");
        return QVN_RUN_FAILED;
    };
    EXPECT_THROW(zip.Add(), ZipException);
    EXPECT_EQ(TempDrive::readFile(c + "/a.zip"), "another program's archive");
    EXPECT_EQ(TempDrive::namesIn(c), (std::set<std::string>{"a.zip"})) << "no second name, no lock left behind";
}

// A restore that is refused deletes nothing: the archive stays as the engine
// left it, the old one under its second name, which the error gives.
TEST_F(FakeEngine, ARefusedRestoreKeepsBothArchives)
{
    engines.runZip = [this](TZipExecParams& params) {
        replaceArchive(c + "/a.zip", "new archive");
        fs::permissions(c + "/a.zip", fs::perms::owner_write, fs::perm_options::remove); // read-only: kept
        ui.pressCancel();
        EXPECT_EQ(tell(params.caller, 1), -1);
        return 1;
    };
    std::string kept;
    try {
        zip.Add();
        ADD_FAILURE() << "the refused restore was not reported";
    } catch (const platform::FileError& error) {
        const std::string message = error.what();
        const auto quote = message.find("\"C:\\zzz");
        ASSERT_NE(quote, std::string::npos) << message;
        kept = c + "/" + message.substr(quote + 4, message.find('"', quote + 1) - quote - 4);
    }
    EXPECT_EQ(TempDrive::readFile(c + "/a.zip"), "new archive");
    EXPECT_TRUE(TempDrive::readFile(kept) == original.bytes()) << kept;
}

TEST_F(FakeEngine, LibraryThatDoesNotLoad)
{
    engines.loads = false;
    zip.AddBaseDir = "C:\\";
    try {
        zip.Add();
        ADD_FAILURE();
    } catch (const ZipException& error) {
        EXPECT_STREQ(error.what(), "Unable to load \"ZipDll.dll\".");
    }
    EXPECT_EQ(zip.AddBaseDir, "");
    EXPECT_TRUE(tempFolderEmpty());
    EXPECT_TRUE(ui.progressLog().empty());
    try {
        zip.Extract();
        ADD_FAILURE();
    } catch (const ZipException& error) {
        EXPECT_STREQ(error.what(), "Unable to load \"UnzDll.dll\".");
    }
}

TEST_F(FakeEngine, NegativeCountIsARangeError)
{
    engines.runZip = [](TZipExecParams&) { return -1; };
    EXPECT_THROW(zip.Add(), platform::RangeError);
    EXPECT_EQ(zip.FileSpecs.size(), 1U) << "kept after an error";
    EXPECT_EQ(zip.ProgressForm(), nullptr);

    engines.runUnz = [](TUnzExecParams&) { return -5; };
    zip.ShowProgressDialog = false;
    EXPECT_THROW(zip.Extract(), platform::RangeError);
}

TEST_F(FakeEngine, DialogAroundTheRun)
{
    engines.runUnz = [this](TUnzExecParams&) {
        EXPECT_TRUE(ui.progressDialogVisible());
        EXPECT_EQ(ui.pumps(), 1) << "pending messages handled once before the run";
        return 4;
    };
    EXPECT_EQ(zip.Extract(), 4);
    EXPECT_EQ(ui.progressLog(), (std::vector<std::string>{"create", "show", "free"}));
    EXPECT_TRUE(zip.FileSpecs.empty());

    zip.ShowProgressDialog = false;
    engines.runUnz = [this](TUnzExecParams&) {
        EXPECT_FALSE(ui.progressDialogExists());
        return 0;
    };
    EXPECT_EQ(zip.Extract(), 0);
}

TEST_F(FakeEngine, DestroyingReleasesTheLibraries)
{
    {
        TZip other(ui, engines);
    }
    EXPECT_EQ(engines.unloads, 1);
}

} // namespace
} // namespace qvn::zip
