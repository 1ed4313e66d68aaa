// Loading the engine libraries, and releasing them while a run is on the stack.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engines/EngineLibrary.h"
#include "engines/EngineLoader.h"
#include "engines/EngineLoadError.h"

namespace qvn::test {
namespace {

TEST(EngineLibrary, RefusesMissingLibrariesEntriesAndOldVersions)
{
    // A library that is missing, or lacks its run entry, makes load() return false; one that has
    // both entries but reports an old version makes it throw. A caller has to handle both
    // outcomes.
    engines::EngineLibrary missing("NoSuchEngine.dll", "ZipDllExec", "GetZipDllVersion");
    EXPECT_FALSE(missing.load());
    engines::EngineLibrary noRun("FakeEngineNoRun.dll", "ZipDllExec", "GetZipDllVersion");
    EXPECT_FALSE(noRun.load());
    EXPECT_FALSE(noRun.loaded());
    engines::EngineLibrary old("FakeEngineOld.dll", "ZipDllExec", "GetZipDllVersion");
    try {
        old.load();
        FAIL() << "an old version loaded";
    } catch (const engines::EngineLoadError& e) {
        EXPECT_STREQ(e.what(), "Error - invalid version of ZipDll.dll or UnzDll.dll");
    }
    EXPECT_FALSE(old.loaded());
}

TEST(EngineLibrary, TheRealLibrariesLoadWithTheirVersion)
{
    EXPECT_TRUE(engines::LoadZipDll());
    EXPECT_TRUE(engines::LoadUnzDll());
    EXPECT_TRUE(engines::LoadZipDll()) << "loading twice is fine";
    // Loads are not counted: one UnloadDlls undoes the two LoadZipDll calls above, so the run that
    // follows finds no library and throws.
    engines::UnloadDlls();
    TZipExecParams empty{};
    EXPECT_THROW(engines::RunZipDll(empty), engines::EngineLoadError);
}

class NestedRuns : public EngineTest {};

TEST_F(NestedRuns, AReleaseDuringARunWaitsForItsEnd)
{
    write(src_ + "a.txt", "a");
    write(src_ + "b.txt", "b");
    ScriptedCallback add;
    ASSERT_EQ(addAll(add), 2);

    // A command started from the message pump inside the run: its own run,
    // then its TZip goes and releases the libraries.
    std::int32_t innerResult = -1;
    ScriptedCallback outer;
    outer.answer = [&](TZEDCallbackInfo& info) {
        // The outer run sends this message for each of its two files. Once the inner run has set
        // innerResult to 2, the second message passes straight through, so there is one nested run
        // and one release.
        if (info.messageCode == QVN_MSG_BEGIN_FILE && innerResult < 0) {
            ScriptedCallback inner;
            // The inner run extracts beside the archive, not into out_, so each run's copy of
            // b.txt can be checked separately.
            UnzBlock block(inner, zip_, "C:\\zip");
            innerResult = block.run();
            engines::UnloadDlls();
        }
        return QVN_CALLBACK_GO_ON;
    };
    // The release came during the first file, so a result of 2 shows that the outer run still had
    // its library for the second.
    EXPECT_EQ(extractAll(outer), 2);
    EXPECT_EQ(innerResult, 2);
    EXPECT_EQ(read("C:\\zip\\b.txt"), "b");
    EXPECT_EQ(read(out_ + "\\b.txt"), "b");

    TUnzExecParams empty{};
    EXPECT_THROW(engines::RunUnzDll(empty), engines::EngineLoadError) << "released once the run returned";
    EXPECT_TRUE(engines::LoadUnzDll());
}

} // namespace
} // namespace qvn::test
