#pragma once

#include <ctime>

namespace qvn::platform {

// A time in the local time zone (thread-safe, unlike std::localtime).
std::tm localTime(std::time_t time);

} // namespace qvn::platform
