#include "zipformat/DosTime.h"

namespace qvn::zipformat {

DosDateTime decodeDosDateTime(std::uint16_t date, std::uint16_t time)
{
    const unsigned d = date;
    const unsigned t = time;
    return DosDateTime{
        .year = 1980U + (d >> 9U),
        .month = (d >> 5U) & 0x0FU,
        .day = d & 0x1FU,
        .hour = t >> 11U,
        .minute = (t >> 5U) & 0x3FU,
        .second = (t & 0x1FU) * 2U,
    };
}

std::time_t dosDateTimeToTime(std::uint16_t date, std::uint16_t time)
{
    const DosDateTime fields = decodeDosDateTime(date, time);
    std::tm local{};
    local.tm_year = static_cast<int>(fields.year) - 1900;
    local.tm_mon = static_cast<int>(fields.month) - 1;
    local.tm_mday = static_cast<int>(fields.day);
    local.tm_hour = static_cast<int>(fields.hour);
    local.tm_min = static_cast<int>(fields.minute);
    local.tm_sec = static_cast<int>(fields.second);
    local.tm_isdst = -1;
    return std::mktime(&local);
}

} // namespace qvn::zipformat
