/*
 * Drives the terminal user interface through string streams and compares what it prints and
 * answers. Plain messages go to the output stream, errors, details and the progress line to the
 * error stream. The interactive flag decides whether a question box reads its answer from the
 * input or takes its default, while an input box reads its line even without a terminal.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

#include "ui/TerminalTransferProgress.h"
#include "ui/TerminalUi.h"

namespace qvn::ui {
namespace {

// The streams stand before ui because members are initialised in the order they are declared, and
// ui is built from them.
struct Terminal {
    explicit Terminal(const std::string& input, bool interactive)
        : in(input), ui("qvnlink", in, out, err, interactive)
    {
    }
    std::istringstream in;
    std::ostringstream out, err;
    TerminalUi ui;
};

TEST(TerminalUi, PlainBoxPrintsCaptionAndText)
{
    Terminal t("", false);
    // An empty caption is replaced by the program name given to the constructor.
    EXPECT_EQ(t.ui.messageBox({"fisier trimis", {}, Buttons::Ok, Icon::None, Answer::Ok}), Answer::Ok);
    EXPECT_EQ(t.out.str(), "qvnlink: fisier trimis\n");
    t.ui.showError("boom");
    EXPECT_EQ(t.err.str(), "qvnlink: boom\n");
}

TEST(TerminalUi, TheDetailOfABoxGoesToTheErrorStream)
{
    Terminal t("", false);
    t.ui.showMessage("eroare - nu s-a trimis", "Connection refused");
    EXPECT_EQ(t.out.str(), "qvnlink: eroare - nu s-a trimis\n");
    EXPECT_EQ(t.err.str(), "Connection refused\n");
}

TEST(TerminalUi, AProgressLineEndsBeforeABox)
{
    std::ostringstream out;
    std::ostringstream err;
    TerminalLine line(err);
    // The progress writes through the shared line, so whoever prints next can end that line first,
    // without knowing the progress.
    TerminalTransferProgress progress(&line);
    progress.update({"file 1 of 2", "a.pdf", 1024, 2048});
    EXPECT_EQ(err.str().rfind("\rfile 1 of 2  a.pdf  1.0 KiB of 2.0 KiB (50%)  ", 0), 0u) << err.str();
    line.end();
    EXPECT_EQ(err.str().back(), '\n');
    line.end(); // once only
    EXPECT_EQ(err.str().find("\n"), err.str().size() - 1);
    // Checked before the signal too, so the change can come from nothing else. raise returns only
    // once the handler has run, so the request is already visible on the line after it.
    EXPECT_FALSE(progress.cancelRequested());
    ::raise(SIGINT); // Ctrl-C while the transfer runs: Cancel, not the end of the process
    EXPECT_TRUE(progress.cancelRequested());
}

TEST(TerminalUi, QuestionTakesDefaultWithoutTerminal)
{
    // The waiting "y" must not count: without a terminal the answer is the default, No.
    Terminal t("y\n", false);
    EXPECT_EQ(t.ui.messageBox({"Overwrite?", "zip", Buttons::YesNoCancel, Icon::Question, Answer::No}), Answer::No);
    EXPECT_NE(t.out.str().find("zip: Overwrite?\n[y] Yes / [n] No (default) / [c] Cancel? "), std::string::npos);
}

TEST(TerminalUi, QuestionReadsAnswerOnTerminal)
{
    // A whole word counts in any case shown here, "x" is refused and the next line is read, and
    // both an empty line and the end of the input give the default.
    const struct {
        const char* input;
        Answer expected;
    } cases[] = {{"y\n", Answer::Yes}, {"No\n", Answer::No}, {"x\nc\n", Answer::Cancel}, {"\n", Answer::No}, {"", Answer::No}};
    for (const auto& c : cases) {
        Terminal t(c.input, true);
        EXPECT_EQ(t.ui.messageBox({"Q", {}, Buttons::YesNoCancel, Icon::Question, Answer::No}), c.expected) << c.input;
    }
}

TEST(TerminalUi, InputBoxReadsOneLine)
{
    // An empty line takes the initial text "0", while the end of the input gives no value at all.
    // The carriage return of "12\r\n" is cut off, and "more" is left unread.
    const struct {
        const char* input;
        std::optional<std::string> expected;
    } cases[] = {{"702\nmore\n", "702"}, {"\n", "0"}, {"", std::nullopt}, {"12\r\n", "12"}};
    for (const auto& c : cases) {
        Terminal t(c.input, false);
        EXPECT_EQ(t.ui.inputBox({"Cod....3", "12345678", "0", 0}), c.expected) << c.input;
        EXPECT_EQ(t.out.str(), "Cod....3\n12345678 [0]: ");
    }
}

} // namespace
} // namespace qvn::ui
