/*
 * Gives each test a scratch C: drive with folders for archives, sources and output, and short
 * calls that add to and extract from one archive there. Path texts go through host() before they
 * reach the file system, while the engine runs get them unchanged. The two checks at the end build
 * on the rest: one has Python write an archive and patch its bytes, the other runs both engines on
 * the result and compares what is left on disk.
 */
#include "EngineFixture.h"

#include <algorithm>
#include <filesystem>

namespace qvn::test {

EngineTest::EngineTest()
{
    drive_.mapDrive('C');
    std::filesystem::create_directories(host("C:\\zip"));
    std::filesystem::create_directories(host("C:\\src"));
    std::filesystem::create_directories(host("C:\\out"));
}

void EngineTest::write(const std::string& pathText, const std::string& content) const
{
    TempDrive::writeFile(host(pathText), content);
}

std::string EngineTest::read(const std::string& pathText) const
{
    return TempDrive::readFile(host(pathText));
}

bool EngineTest::exists(const std::string& pathText) const
{
    // symlink_status does not follow a link, so a link whose target is missing still counts as
    // existing.
    return std::filesystem::exists(std::filesystem::symlink_status(host(pathText)));
}

std::vector<std::string> EngineTest::folderNames(const std::string& pathText) const
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(host(pathText)))
        names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order; sorting lets tests compare with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

std::int32_t EngineTest::addAll(ScriptedCallback& callback, const std::string& password)
{
    ZipBlock block(callback, zip_);
    block.spec("*.*", src_, true, password);
    return block.run();
}

std::int32_t EngineTest::extractAll(ScriptedCallback& callback, const std::string& password)
{
    UnzBlock block(callback, zip_, out_);
    // With an empty text the block's password pointer stays null, as its zeroed params left it.
    if (!password.empty())
        block.password(password);
    return block.run();
}

void EngineTest::writePatchedArchive(const std::string& patch, Records records)
{
    std::filesystem::remove(host(zip_));
    // The patch is pasted in right before the final open(), so it must end with a newline. The
    // zero limits make zipfile write ZIP64 records even for 3,000-byte entries; in a plain archive
    // e is -1. A failed ASSERT leaves only this function, not the calling test.
    ASSERT_EQ(python("import zipfile, struct\n"
                     "p = '" + peer(zip_) + "'\n"
                     "z = zipfile.ZipFile(p, 'w')\n"
                     "z.writestr('a.txt', 'A' * 3000)\n"
                     "z.writestr('b.txt', 'B' * 3000)\n" +
                     std::string(records == Records::Zip64 ? "zipfile.ZIP64_LIMIT = zipfile.ZIP_FILECOUNT_LIMIT = 0\n" : "") +
                     "z.close()\n"
                     "d = bytearray(open(p, 'rb').read())\n"
                     "c = d.find(b'PK\\x01\\x02')\n"
                     "c2 = d.find(b'PK\\x01\\x02', c + 4)\n"
                     "e = d.find(b'PK\\x06\\x06')\n" +
                     patch + "open(p, 'wb').write(d)\n"),
              0);
}

void EngineTest::expectRefusedByBothEngines(const std::string& reason)
{
    ScriptedCallback extract;
    EXPECT_EQ(extractAll(extract), QVN_RUN_FAILED);
    // The whole list is compared: the failure must be the only message, with no file begun before
    // it.
    ASSERT_EQ(extract.codes(), std::vector<std::uint32_t>{QVN_MSG_RUN_FAILED});
    EXPECT_NE(extract.messages[0].text.find(reason), std::string::npos) << extract.messages[0].text;
    EXPECT_TRUE(folderNames(out_).empty());

    write(src_ + "new.txt", "new");
    const std::string before = read(zip_);
    ScriptedCallback add;
    EXPECT_EQ(addAll(add), QVN_RUN_FAILED);
    ASSERT_EQ(add.codes().back(), QVN_MSG_RUN_FAILED);
    EXPECT_NE(add.messages.back().text.find(reason), std::string::npos) << add.messages.back().text;
    EXPECT_TRUE(read(zip_) == before);
    // Also shows that no temporary file stays beside the archive, so the folder must hold nothing
    // else beforehand.
    EXPECT_EQ(folderNames("C:\\zip"), std::vector<std::string>{"a.zip"});
}

} // namespace qvn::test
