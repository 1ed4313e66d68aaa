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
    // Both entries are encrypted with the same password, so one right answer can serve the whole
    // archive. The tests rely on one.txt being met before two.txt.
    void SetUp() override
    {
        write(src_ + "one.txt", sampleText(2000, 1));
        write(src_ + "two.txt", sampleText(3000, 2));
        ScriptedCallback cb;
        ZipBlock block(cb, zip_);
        block.spec("*.txt", src_, false, "right");
        ASSERT_EQ(block.run(), 2);
    }

    // Wrong passwords that every entry's encryption header turns away. Its
    // check byte lets one wrong password in 256 through (the entry then
    // fails its CRC), and the header is random: so they are picked, not
    // guessed.
    std::deque<std::string> wrongPasswords(int count)
    {
        std::string output;
        // The script tries bad0 to bad99 and keeps a candidate only if opening raises RuntimeError
        // for both entries. Opening reads just the encryption header, so no data is decrypted.
        // Under one candidate in 100 is lost this way, which leaves plenty for the few that are
        // asked for.
        EXPECT_EQ(python("import zipfile\n"
                         "z = zipfile.ZipFile('" + host(zip_) + "')\n"
                         "def rejected(p):\n"
                         "    for i in z.infolist():\n"
                         "        try:\n"
                         "            z.open(i, pwd=p.encode()).close()\n"
                         "            return False\n"
                         "        except RuntimeError:\n"
                         "            pass\n"
                         "    return True\n"
                         "print('\\n'.join([p for p in ('bad%d' % n for n in range(100)) if rejected(p)][:" +
                         std::to_string(count) + "]))\n",
                         &output),
                  0);
        std::deque<std::string> picked;
        // A name is taken only when a newline ends it; print adds one after the last name, so that
        // name is not lost.
        for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
            picked.push_back(output.substr(start, end - start));
        EXPECT_EQ(picked.size(), static_cast<std::size_t>(count));
        return picked;
    }

    // The value of a password message is the number of tries left, the current one included, so
    // the list shows both how often the user was asked and where each count began.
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
    // The three wrong answers use up 3, 2 and 1 on one.txt. The count then starts again at 3 for
    // two.txt, which takes "right" at once: tries belong to a file, not to the run.
    EXPECT_EQ(triesAsked(cb), (std::vector<int>{3, 2, 1, 3}));
    EXPECT_EQ(cb.skips(), Lines{"one.txt:4"});
    EXPECT_EQ(folderNames(out_), Lines{"two.txt"});
}

TEST_F(Passwords, NoPasswordEnteredSkipsTheFile)
{
    ScriptedCallback cb;
    EXPECT_EQ(extractAll(cb), 0);
    // Going without a password gives up one file, not the run: two.txt is still reached and gets
    // its own skip with the same reason, 4.
    EXPECT_EQ(cb.skips(), (Lines{"one.txt:4", "two.txt:4"}));
    EXPECT_TRUE(folderNames(out_).empty());
}

TEST_F(Passwords, AWrongBlockPasswordLeadsToTheQuestion)
{
    ScriptedCallback cb;
    cb.answer = passwords({"right"});
    EXPECT_EQ(extractAll(cb, wrongPasswords(1).front()), 2);
    // The wrong password given with the block costs no try: the first question still offers 3, and
    // its answer then opens both files.
    EXPECT_EQ(triesAsked(cb), std::vector<int>{3});
}

} // namespace
} // namespace qvn::test
