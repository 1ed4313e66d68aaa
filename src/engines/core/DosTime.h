#pragma once

#include <cstdint>
#include <ctime>

// MS-DOS date and time as ZIP headers store them (local time, two-second
// steps, 1980 to 2107): the date in the high 16 bits, the time in the low.
namespace qvn::engines {

std::uint32_t toDosDateTime(std::time_t t);
std::time_t fromDosDateTime(std::uint32_t dos);

} // namespace qvn::engines
