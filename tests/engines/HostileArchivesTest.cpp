// Archives made to hurt: overlapping entries that multiply their data, names
// that would make the extraction work without end, and an AES entry that
// lacks its encryption flag. Each is refused with its reason, never followed.
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineFixture.h"

namespace qvn::test {
namespace {

using Lines = std::vector<std::string>;

class HostileArchives : public EngineTest {};

// The "zip bombs" whose entries share their bytes: unzip refuses them as
// overlapped components; so do both engines, as a failure of the run.
TEST_F(HostileArchives, OverlappingEntriesAreRefused)
{
    const struct {
        const char* kind;
        const char* patch; // see writePatchedArchive
    } cases[] = {
        {"two entries on one local header",
         "struct.pack_into('<I', d, c2 + 42, 0)\n"},
        {"an entry whose data covers the next local header",
         "struct.pack_into('<I', d, 18, 3100)\nstruct.pack_into('<I', d, c + 20, 3100)\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.kind);
        ASSERT_NO_FATAL_FAILURE(writePatchedArchive(test.patch));
        expectRefusedByBothEngines("overlap");
    }
}

// One name of 32,767 folders: 400 MB of work and 20,000 folders left
// behind before it failed. Refused as an unsafe name before anything is made.
TEST_F(HostileArchives, ANameDeeperThanTheHostAllowsIsRefusedBeforeAnythingIsMade)
{
    ASSERT_EQ(python("import zipfile\n"
                     "with zipfile.ZipFile('" + peer(zip_) + "', 'w') as z:\n"
                     "    z.writestr('a/' * 32767 + 'x', 'deep')\n"
                     "    z.writestr('b' * 256, 'a name longer than a file name may be')\n"
                     "    z.writestr('ok.txt', 'fine')\n"),
              0);
    ScriptedCallback cb;
    EXPECT_EQ(extractAll(cb), 1);
    ASSERT_EQ(cb.of(QVN_MSG_SKIPPED).size(), 2U);
    for (const Message& m : cb.of(QVN_MSG_SKIPPED))
        EXPECT_EQ(m.value & 0xFF, QVN_SKIP_UNSAFE_NAME);
    EXPECT_EQ(folderNames(out_), Lines{"ok.txt"});
}

// Regression: an AES entry whose encryption flag is clear made the extractor
// decrypt with a decryptor it never made (a crash, in the window too).
TEST_F(HostileArchives, AnAesEntryWithoutTheEncryptionFlagIsSkipped)
{
    std::filesystem::copy_file(QVN_ENGINE_SEEDS_DIR "/aes-entry-without-encryption-flag.zip", host(zip_));
    ScriptedCallback cb;
    EXPECT_EQ(extractAll(cb, "pw"), 0);
    ASSERT_EQ(cb.skips(), Lines{"a.txt:6"});
    EXPECT_EQ(cb.of(QVN_MSG_SKIPPED)[0].value >> 8, QVN_UNSUPPORTED_ENCRYPTION);
    EXPECT_TRUE(folderNames(out_).empty());
}

} // namespace
} // namespace qvn::test
