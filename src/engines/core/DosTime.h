#pragma once

#include <cstdint>
#include <ctime>

// A file's time as ZIP headers store it (format/DosTime.h decodes it): the
// date in the high 16 bits, the time in the low. A time before 1980 is stored
// as 1980-01-01 00:00:00, one after 2107 as 2107-12-31 23:59:58.
namespace qvn::engines {

std::uint32_t toDosDateTime(std::time_t t);

} // namespace qvn::engines
