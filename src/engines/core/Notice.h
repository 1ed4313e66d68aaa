#pragma once

#include <string>

namespace qvn::engines {

// A skip notice found while a run gathers its batch, reported right after
// the batch's count and size.
struct Notice {
    std::string name;
    int code = 0;
    int detail = 0; // errno for codes 8 and 9, the QVN_UNSUPPORTED_ or QVN_KEPT_ value for 6 and 3
};

} // namespace qvn::engines
