#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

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
std::int32_t tell(void* caller, std::uint32_t code, std::int32_t value = 0)
{
    TZEDCallbackInfo info{};
    info.caller = caller;
    info.messageCode = code;
    info.value = value;
    return EngineCallback(&info);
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
        TempDrive::writeFile(c + "/a.zip", FixtureArchive{{{"new.txt", "2"}, {"more.txt", "3"}}}.bytes());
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
        TempDrive::writeFile(c + "/a.zip", "half written");
        EXPECT_EQ(tell(params.caller, 2, 10), -1);
        return 0;
    };
    EXPECT_THROW(zip.Add(), platform::FileError);
    EXPECT_EQ(TempDrive::readFile(c + "/a.zip"), original.bytes());
    EXPECT_EQ(zip.ProgressForm, nullptr);
    EXPECT_EQ(ui.progressLog().back(), "free");
    EXPECT_FALSE(zip.CallbackFailure);
    EXPECT_TRUE(tempFolderEmpty());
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
    EXPECT_EQ(zip.ProgressForm, nullptr);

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
