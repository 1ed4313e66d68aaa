#pragma once

#include <chrono>
#include <string>
#include <vector>

// What the host implementations of ChildProcess share.
namespace qvn::test {

using Clock = std::chrono::steady_clock;

// The environment with the variables ("NAME=value") set, replacing any of the
// same name.
std::vector<std::string> withVariables(std::vector<std::string> environment, const std::vector<std::string>& variables);

// Milliseconds left until the deadline, 0 when it has passed.
int remainingMs(Clock::time_point deadline);

} // namespace qvn::test
