// What only a POSIX file system holds, and so only the Linux build tests:
// names of any byte but "/", names that differ only in case, links, and
// set-id bits.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <random>
#include <set>
#include <sys/stat.h>

#include "BackupRoundTrip.h"
#include "HostileNames.h"

namespace qvn::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Found among the system's C headers: xt_connmark.h and xt_CONNMARK.h are
// two files here, and a backup kept only the first.
TEST_F(BackupRoundTrip, NamesThatDifferOnlyInCaseAreBothKept)
{
    write(src_ + "xt_connmark.h", "lower");
    write(src_ + "xt_CONNMARK.h", "upper");
    ScriptedCallback add;
    EXPECT_EQ(addEverything(add), 2);
    EXPECT_TRUE(add.skips().empty());
    // Rerun: each replaces its own entry.
    write(src_ + "xt_CONNMARK.h", "upper, changed");
    ScriptedCallback again;
    EXPECT_EQ(addEverything(again), 2);
    ScriptedCallback extract;
    EXPECT_EQ(extractAll(extract), 2);
    EXPECT_EQ(read(out_ + "\\xt_connmark.h"), "lower");
    EXPECT_EQ(read(out_ + "\\xt_CONNMARK.h"), "upper, changed");

    // One file named twice is stored once, and said so.
    write(src_ + "once.txt", "once");
    ScriptedCallback twice;
    ZipBlock block(twice, zip_);
    block.spec("once.txt", src_).spec("once.txt", src_);
    EXPECT_EQ(block.run(), 1);
    ASSERT_EQ(twice.skips(), Lines{"once.txt:3"});
    EXPECT_EQ(twice.of(QVN_MSG_SKIPPED)[0].value >> 8, QVN_KEPT_DUPLICATE);
}

// The rule both engines share: what extraction would refuse on this host.
bool unsafeOnExtraction(const std::string& relative)
{
    const bool drive = relative.size() >= 2 && relative[1] == ':' && std::isalpha(static_cast<unsigned char>(relative[0]));
    bool control = false;
    bool device = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= relative.size(); ++i) {
        if (i < relative.size() && relative[i] != '/') {
            const auto byte = static_cast<unsigned char>(relative[i]);
            control = control || byte < 0x20 || byte == 0x7F;
            continue;
        }
        std::string base = relative.substr(start, i - start);
        base = base.substr(0, base.find('.'));
        while (!base.empty() && base.back() == ' ')
            base.pop_back();
        for (char& ch : base)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        device = device || base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" ||
                 (base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' &&
                  base[3] <= '9');
        start = i + 1;
    }
    return drive || control || device;
}

// Generated names: random bytes of the legal range, names that differ only
// in case, dots, spaces, colons and backslashes, each as a file and as a
// folder holding one. Add then extract gives the same tree, except the
// names extraction would refuse, which the add refuses first, by name.
TEST_F(BackupRoundTrip, AddThenExtractGivesTheSameTree)
{
    std::mt19937 rng(20240610);
    const std::string specials[] = {"a:b", "C:x", "x\\y.txt", "\\lead", "trail\\", "...", ". a", "a .",
                                    " spaced ", "aux.c", "com1", "COM0", "name:stream", "Ab", "aB", "c:\\d"};
    std::vector<std::string> names(std::begin(specials), std::end(specials));
    for (int i = 0; i < 120; ++i) {
        std::string name;
        const std::size_t length = 1 + rng() % 24;
        for (std::size_t j = 0; j < length; ++j) {
            auto byte = static_cast<char>(1 + rng() % 255);
            name += byte == '/' ? '_' : byte;
        }
        if (name == "." || name == "..")
            continue;
        names.push_back(name);
        if (i % 4 == 0) { // its case partner
            std::string other = name;
            for (char& ch : other)
                ch = static_cast<char>(std::isupper(static_cast<unsigned char>(ch)) ? std::tolower(static_cast<unsigned char>(ch))
                                                                                    : std::toupper(static_cast<unsigned char>(ch)));
            names.push_back(other);
        }
    }
    const std::string source = host("C:\\src");
    std::set<std::string> unsafe;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string relative = i % 3 == 0 ? "dir" + std::to_string(i) + "/" + names[i] : names[i];
        const fs::path path = fs::path(source) / relative;
        if (fs::exists(fs::symlink_status(path)))
            continue; // the same name twice
        TempDrive::writeFile(path.string(), "content of " + std::to_string(i));
        if (unsafeOnExtraction(relative))
            unsafe.insert(relative);
    }

    ScriptedCallback add;
    addEverything(add);
    std::set<std::string> refused;
    for (const Message& m : add.of(QVN_MSG_SKIPPED)) {
        EXPECT_EQ(m.value & 0xFF, QVN_SKIP_UNSAFE_NAME) << m.text;
        refused.insert(m.text);
    }
    EXPECT_EQ(refused, unsafe);

    ScriptedCallback extract;
    extractAll(extract);
    EXPECT_TRUE(extract.skips().empty());
    auto expected = treeOf(source);
    std::erase_if(expected, [&](const auto& file) { return unsafe.count(file.first) > 0; });
    EXPECT_TRUE(treeOf(host(out_)) == expected);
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
    // Regression: the reason was the system's "not a directory".
    EXPECT_EQ(cb.of(QVN_MSG_SKIPPED)[1].value >> 8, ELOOP) << "a link in the way";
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
