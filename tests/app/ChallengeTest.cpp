/*
 * Checks the operator's challenge with a scripted input box and a fixed number in place of the
 * random draw. The number is shown as the prompt; up to three of its digits, cut from a 1-based
 * start, times the multiplier give the expected answer. A wrong answer returns false, while text
 * that is no integer throws ConvertError.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/Challenge.h"
#include "platform/Error.h"
#include "support/ScriptedUi.h"

namespace qvn::app {
namespace {

struct Case {
    const char* name;
    std::int32_t number;
    std::int32_t sliceStart;
    std::int32_t multiplier;
    std::optional<std::string> answer; // nullopt: Cancel
    bool passes;
};

TEST(OperatorChallenge, AnswersTable)
{
    // Cancel counts as the box's initial "0": it passes where the slice is "000" and fails where
    // it is "123".
    const Case cases[] = {
        {"right answer", 12345678, 2, 3, "702", true},           // slice "234"
        {"wrong answer", 12345678, 2, 3, "703", false},
        {"leading zeros in the slice", 10070000, 3, 5, "350", true}, // slice "070"
        {"slice cut short", 12345, 4, 2, "90", true},            // slice "45"
        {"highest number", 100000000, 7, 9, "0", true},          // slice "000"
        {"cancel answers 0", 100000, 4, 7, std::nullopt, true},  // slice "000"
        {"cancel fails otherwise", 12345678, 1, 1, std::nullopt, false},
        {"blanks and sign accepted", 12345678, 1, 1, " +123", true},
        {"one-digit number", 7, 1, 6, "42", true},
    };
    for (const Case& c : cases) {
        test::ScriptedUi ui;
        ui.expectInput(c.answer);
        const settings::ChallengeConstants constants{c.sliceStart, c.multiplier};
        EXPECT_EQ(RunOperatorChallenge(ui, constants, [&] { return c.number; }), c.passes) << c.name;
        // Ends the test before inputs()[0] could be read from an empty list. One box per call also
        // means that a wrong answer brings no second try.
        ASSERT_EQ(ui.inputs().size(), 1u);
        EXPECT_EQ(ui.inputs()[0].caption, "Cod....3");
        EXPECT_EQ(ui.inputs()[0].prompt, std::to_string(c.number));
        EXPECT_EQ(ui.inputs()[0].initialText, "0");
    }
}

// A trailing blank is refused, although the table above accepts a leading one.
TEST(OperatorChallenge, ConversionErrors)
{
    const struct {
        std::int32_t number;
        std::int32_t sliceStart;
        const char* answer;
        const char* message;
    } cases[] = {
        {12345678, 2, "abc", "'abc' is not a valid integer value"},
        {12345678, 2, "", "'' is not a valid integer value"},
        {12345678, 2, "12 ", "'12 ' is not a valid integer value"},
        // An empty slice fails before the answer is looked at.
        {123, 4, "abc", "'' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        test::ScriptedUi ui;
        ui.expectInput(std::string(c.answer));
        try {
            RunOperatorChallenge(ui, {c.sliceStart, 1}, [&] { return c.number; });
            ADD_FAILURE() << "no error for " << c.answer;
        } catch (const platform::ConvertError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// Both ends are allowed; 100000000 is the nine-digit case of the answers table.
TEST(OperatorChallenge, DrawsWithinRange)
{
    for (int i = 0; i < 1000; ++i) {
        const std::int32_t number = drawChallengeNumber();
        ASSERT_GE(number, 0);
        ASSERT_LE(number, 100000000);
    }
}

} // namespace
} // namespace qvn::app
