#pragma once

#include <cstdint>
#include <string>

namespace qvn::zipcli {

// A skip notice of an engine run in words: "damaged", "cannot read: No such
// file or directory".
std::string skipReason(std::int32_t skipCode, std::int32_t systemCode);

// Whether the user asked for the skip: a file kept by update, freshen, never
// overwrite or a No, or left out by freshen. Such a skip is no failure.
bool skipWasChosen(std::int32_t skipCode);

} // namespace qvn::zipcli
