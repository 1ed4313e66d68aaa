// An add changes the archive only when it completes: a stop at any message,
// or an add that adds nothing, leaves it byte for byte as it was and leaves
// no temporary file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "EngineFixture.h"

namespace qvn::test {
namespace {

class AtomicAdd : public EngineTest {
protected:
    void SetUp() override
    {
        write(src_ + "first.txt", sampleText(3000, 1));
        ScriptedCallback cb;
        ZipBlock block(cb, zip_);
        block.spec("first.txt", src_);
        ASSERT_EQ(block.run(), 1);
        before_ = read(zip_);
        write(src_ + "big.txt", sampleText(10u << 20, 2)); // several progress messages
        write(src_ + "small.txt", "small");
    }

    void expectUnchanged(const char* what)
    {
        EXPECT_TRUE(read(zip_) == before_) << what;
        EXPECT_EQ(folderNames("C:\\zip"), std::vector<std::string>{"a.zip"}) << what;
    }

    std::string before_;
};

TEST_F(AtomicAdd, AStopAtAnyMessageLeavesTheArchiveAsItWas)
{
    const std::uint32_t stops[] = {QVN_MSG_BATCH_COUNT, QVN_MSG_BATCH_SIZE, QVN_MSG_SKIPPED, QVN_MSG_BEGIN_FILE,
                                   QVN_MSG_PROGRESS, QVN_MSG_END_BATCH};
    for (auto code : stops) {
        ScriptedCallback cb;
        cb.answer = stopAt(code, code == QVN_MSG_BEGIN_FILE ? 2 : 1);
        ZipBlock block(cb, zip_);
        block.spec("*.txt", src_).spec("missing.txt", src_);
        EXPECT_EQ(block.run(), 0) << code;
        EXPECT_EQ(cb.codes().back(), code) << "nothing reported after the stop";
        expectUnchanged(std::to_string(code).c_str());
    }
}

TEST_F(AtomicAdd, NothingAddedLeavesTheArchiveAsItWas)
{
    ScriptedCallback cb;
    ZipBlock block(cb, zip_);
    block.params.update = -1;
    block.spec("first.txt", src_);
    EXPECT_EQ(block.run(), 0);
    EXPECT_EQ(cb.skips(), std::vector<std::string>{"first.txt:3"});
    expectUnchanged("update of an unchanged file");
}

TEST_F(AtomicAdd, ADamagedArchiveIsNotReplaced)
{
    before_ = "not an archive at all, but somebody's data";
    write(zip_, before_);
    ScriptedCallback cb;
    ZipBlock block(cb, zip_);
    block.spec("*.txt", src_);
    EXPECT_EQ(block.run(), QVN_RUN_FAILED);
    ASSERT_EQ(cb.codes(), std::vector<std::uint32_t>{QVN_MSG_RUN_FAILED}) << "refused before anything else";
    expectUnchanged("damaged archive");
}

// A file that changes between gathering and reading is skipped with what
// happened to it, and the rest is added. Regression: a file that shrank was
// skipped with the system's "Input/output error".
TEST_F(AtomicAdd, AFileThatChangedBeforeItWasReadIsSkippedAndTheRestAdded)
{
    const struct {
        const char* what;
        std::function<void(const std::string&)> change; // on the host file
        int detail;
        const char* reason;
    } cases[] = {
        {"removed", [](const std::string& file) { std::filesystem::remove(file); }, ENOENT,
         "No such file or directory"},
        {"shrunk", [](const std::string& file) { std::filesystem::resize_file(file, 10); }, QVN_READ_CHANGED,
         "it changed while it was read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(host(zip_));
        write(src_ + "changing.txt", sampleText(100000, 4));
        ScriptedCallback cb;
        cb.answer = [&](TZEDCallbackInfo& info) {
            if (info.messageCode == QVN_MSG_BATCH_SIZE)
                c.change(host(src_ + "changing.txt"));
            return QVN_CALLBACK_GO_ON;
        };
        ZipBlock block(cb, zip_);
        block.spec("changing.txt", src_).spec("small.txt", src_);
        EXPECT_EQ(block.run(), 1);
        EXPECT_EQ(cb.skips(), std::vector<std::string>{"changing.txt:8"});
        EXPECT_EQ(cb.of(QVN_MSG_SKIPPED)[0].value >> 8, c.detail);
        ASSERT_EQ(cb.of(QVN_MSG_TRACE).size(), 1u);
        EXPECT_EQ(cb.of(QVN_MSG_TRACE)[0].text, std::string("changing.txt: cannot read (") + c.reason + ")");
        EXPECT_EQ(listing(zip_), (std::vector<std::string>{"small.txt 0", "comment:"}));
    }
}

} // namespace
} // namespace qvn::test
