#pragma once

#include <cstdint>
#include <functional>

#include "settings/Settings.h"
#include "ui/UiServices.h"

namespace qvn::app {

// Draws a challenge number from 0 to 100000000: a fraction of [0, 1) from a
// generator seeded afresh from the clock, times 100000000, rounded half-even.
std::int32_t drawChallengeNumber();

// Puts the numeric challenge to the operator in the input box "Cod....3" and
// tells whether the answer passes: the answer must equal the three digits of
// the challenge text from sliceStart on, times the multiplier. A slice or
// answer that is no integer raises ConvertError (the slice is converted
// first); Cancel counts as the answer "0".
bool RunOperatorChallenge(ui::UiServices& ui, const settings::ChallengeConstants& constants,
                          const std::function<std::int32_t()>& draw = drawChallengeNumber);

} // namespace qvn::app
