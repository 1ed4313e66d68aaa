/*
 * Asks the operator for a product worked out from digits of a drawn number; the draw is passed in,
 * so a caller can supply a fixed one.
 */
#include "app/Challenge.h"

#include <chrono>
#include <cmath>
#include <random>
#include <string>

#include "platform/Text.h"

namespace qvn::app {

std::int32_t drawChallengeNumber()
{
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::mt19937_64 generator(static_cast<std::uint64_t>(now));
    // The fraction stays below 1, yet 0.999999999 still rounds up to 100000000.
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    // nearbyint rounds in the default mode: to nearest, ties to even.
    return static_cast<std::int32_t>(std::nearbyint(fraction(generator) * 100000000.0));
}

bool RunOperatorChallenge(ui::UiServices& ui, const settings::ChallengeConstants& constants,
                          const std::function<std::int32_t()>& draw)
{
    const std::string challengeText = std::to_string(draw());
    const std::string answer = ui.inputBox({"Cod....3", challengeText, "0", 0}).value_or("0");

    // With sliceStart 3 and multiplier 7, "12345678" gives the slice "345" and the answer 2415. A
    // start past the end gives an empty slice, which the conversion rejects.
    const auto start = static_cast<std::size_t>(constants.sliceStart - 1);
    const std::string slice = start < challengeText.size() ? challengeText.substr(start, 3) : std::string();
    const std::int64_t base = platform::strToInt(slice);
    const std::int64_t given = platform::strToInt(answer);
    return given == base * constants.multiplier;
}

} // namespace qvn::app
