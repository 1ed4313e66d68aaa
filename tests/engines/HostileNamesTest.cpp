// Extraction never writes outside the destination, follows no link there,
// and creates no set-id file.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "EngineFixture.h"

namespace qvn::test {
namespace {

using Lines = std::vector<std::string>;

class HostileNames : public EngineTest {
protected:
    // An archive made by Python with the given (name, unix mode) entries;
    // mode 0 makes an entry as MS-DOS would, where "\" separates folders.
    void makeArchive(const std::vector<std::pair<std::string, unsigned>>& entries)
    {
        std::string script = "import zipfile\nz = zipfile.ZipFile('" + host(zip_) + "', 'w')\n";
        for (const auto& [name, mode] : entries) {
            script += "i = zipfile.ZipInfo('" + name + "')\ni.create_system = " + (mode == 0 ? "0" : "3") +
                      "\ni.external_attr = " + std::to_string(mode) + " << 16\nz.writestr(i, 'payload of " + name +
                      "')\n";
        }
        script += "z.close()\n";
        ASSERT_EQ(python(script), 0);
    }
};

TEST_F(HostileNames, NamesLeavingTheDestinationAreRefused)
{
    makeArchive({{"../evil.txt", 0100644},
                 {"/abs.txt", 0100644},
                 {"C:/drive.txt", 0100644},
                 {"sub/../../up.txt", 0100644},
                 {"..\\\\back.txt", 0},
                 {"CON", 0100644},
                 {"dir/aux.txt", 0100644},
                 {"ok.txt", 0100644}});
    ScriptedCallback cb;
    EXPECT_EQ(extractAll(cb), 1);
    EXPECT_EQ(cb.skips(), (Lines{"../evil.txt:7", "/abs.txt:7", "C:/drive.txt:7", "sub/../../up.txt:7",
                                 "..\\back.txt:7", "CON:7", "dir/aux.txt:7"}));
    EXPECT_EQ(folderNames(out_), Lines{"ok.txt"});
    EXPECT_EQ(folderNames("C:\\"), (Lines{"out", "src", "zip"}));
}

TEST_F(HostileNames, LinksAreNotExtractedNorFollowed)
{
    std::filesystem::create_directories(host("C:\\outside"));
    std::filesystem::create_symlink(host("C:\\outside"), host(out_ + "\\link"));
    std::filesystem::create_symlink(host("C:\\outside\\target.txt"), host(out_ + "\\file.txt"));
    write("C:\\outside\\target.txt", "untouched");
    makeArchive({{"symlink", 0120777}, {"link/x.txt", 0100644}, {"file.txt", 0100644}});
    ScriptedCallback cb;
    UnzBlock block(cb, zip_, out_);
    EXPECT_EQ(block.run(), 1);
    EXPECT_EQ(cb.skips(), (Lines{"symlink:6", "link/x.txt:9"}));
    EXPECT_EQ(folderNames("C:\\outside"), Lines{"target.txt"});
    EXPECT_EQ(read("C:\\outside\\target.txt"), "untouched");
    // The link itself was replaced by the file.
    EXPECT_FALSE(std::filesystem::is_symlink(host(out_ + "\\file.txt")));
    EXPECT_EQ(read(out_ + "\\file.txt"), "payload of file.txt");
}

TEST_F(HostileNames, NoSetIdBits)
{
    makeArchive({{"setuid", 0104755}, {"setgid", 0102755}});
    ScriptedCallback cb;
    EXPECT_EQ(extractAll(cb), 2);
    for (const char* name : {"setuid", "setgid"}) {
        struct stat st{};
        ASSERT_EQ(::stat(host(out_ + "\\" + name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u) << name;
    }
}

} // namespace
} // namespace qvn::test
