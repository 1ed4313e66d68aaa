// What the add engine stores, the extract engine restores, and reruns of a
// backup keep everything: every file under its exact name, each folder once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <set>

#include "EngineFixture.h"

namespace qvn::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class BackupRoundTrip : public EngineTest {
protected:
    std::int32_t addEverything(ScriptedCallback& cb)
    {
        ZipBlock block(cb, zip_);
        block.params.includeHidden = -1;
        block.spec("*.*", src_);
        return block.run();
    }
    // The names of the archive's entries as Python lists them, sorted.
    Lines entries()
    {
        Lines names;
        for (const std::string& line : listing(zip_))
            if (!line.starts_with("comment:"))
                names.push_back(line.substr(0, line.rfind(' ')));
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The update lookup compared a folder's old name without its "/" with the
// new one with it: every rerun added each folder again.
TEST_F(BackupRoundTrip, RerunsStoreEachFolderOnce)
{
    write(src_ + "sub\\deeper\\c.txt", "c");
    write(src_ + "top.txt", "t");
    for (int run = 0; run < 3; ++run) {
        ScriptedCallback cb;
        addEverything(cb);
    }
    EXPECT_EQ(entries(), (Lines{"sub/", "sub/deeper/", "sub/deeper/c.txt", "top.txt"}));
}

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

} // namespace
} // namespace qvn::test
