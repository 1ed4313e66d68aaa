// The password questions: tries counting down, no password, a wrong one,
// and a password given once serving the entries after it.
#include <gtest/gtest.h>

#include <deque>

#include "EngineFixture.h"

namespace qvn::test {
namespace {

using Lines = std::vector<std::string>;

class Passwords : public EngineTest {
protected:
    void SetUp() override
    {
        write(src_ + "one.txt", sampleText(2000, 1));
        write(src_ + "two.txt", sampleText(3000, 2));
        ScriptedCallback cb;
        ZipBlock block(cb, zip_);
        block.spec("*.txt", src_, false, "right");
        ASSERT_EQ(block.run(), 2);
    }

    std::deque<std::string> wrongPasswords(int count) { return passwordsRejectedBy(host(zip_), count); }

    std::vector<int> triesAsked(const ScriptedCallback& cb)
    {
        std::vector<int> values;
        for (const auto& m : cb.of(QVN_MSG_PASSWORD))
            values.push_back(m.value);
        return values;
    }
};

TEST_F(Passwords, AskedOnceThenUsedForTheRest)
{
    ScriptedCallback cb;
    cb.answer = passwords({"right"});
    EXPECT_EQ(extractAll(cb), 2);
    EXPECT_EQ(triesAsked(cb), std::vector<int>{3});
    EXPECT_EQ(cb.of(QVN_MSG_PASSWORD)[0].text, "one.txt");
    EXPECT_EQ(read(out_ + "\\two.txt"), sampleText(3000, 2));
}

TEST_F(Passwords, WrongTriesCountDownThenTheFileIsSkipped)
{
    ScriptedCallback cb;
    std::deque<std::string> answers = wrongPasswords(3);
    answers.push_back("right");
    cb.answer = passwords(answers);
    EXPECT_EQ(extractAll(cb), 1);
    EXPECT_EQ(triesAsked(cb), (std::vector<int>{3, 2, 1, 3}));
    EXPECT_EQ(cb.skips(), Lines{"one.txt:4"});
    EXPECT_EQ(folderNames(out_), Lines{"two.txt"});
}

TEST_F(Passwords, NoPasswordEnteredSkipsTheFile)
{
    ScriptedCallback cb;
    EXPECT_EQ(extractAll(cb), 0);
    EXPECT_EQ(cb.skips(), (Lines{"one.txt:4", "two.txt:4"}));
    EXPECT_TRUE(folderNames(out_).empty());
}

TEST_F(Passwords, AWrongBlockPasswordLeadsToTheQuestion)
{
    ScriptedCallback cb;
    cb.answer = passwords({"right"});
    EXPECT_EQ(extractAll(cb, wrongPasswords(1).front()), 2);
    EXPECT_EQ(triesAsked(cb), std::vector<int>{3});
}

} // namespace
} // namespace qvn::test
