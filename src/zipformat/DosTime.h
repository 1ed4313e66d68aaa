#pragma once

#include <cstdint>
#include <ctime>

// MS-DOS date and time as ZIP headers store them: local time in two-second
// steps from 1980, the date's and the time's 16 bits in two fields. Encoded
// here for the add engine, decoded for every reader of a header: the
// engines, the archive component and qvnzip's listing.
namespace qvn::zipformat {

// The fields as stored, not checked against the calendar: month 0 or day 31
// of February stay as they are.
struct DosDateTime {
    unsigned year;   // 1980 to 2107
    unsigned month;  // 1 to 12 when valid
    unsigned day;    // 1 to 31 when valid
    unsigned hour;   // 0 to 23 when valid
    unsigned minute; // 0 to 59 when valid
    unsigned second; // even, 0 to 58 when valid
};

DosDateTime decodeDosDateTime(std::uint16_t date, std::uint16_t time);

// The stored local time as a calendar time; fields out of their range carry
// over into the next larger one, as mktime does.
std::time_t dosDateTimeToTime(std::uint16_t date, std::uint16_t time);

// A file's time as a header stores it: the date in the high 16 bits, the
// time in the low. A time before 1980 is stored as 1980-01-01 00:00:00, one
// after 2107 as 2107-12-31 23:59:58.
std::uint32_t toDosDateTime(std::time_t t);

} // namespace qvn::zipformat
