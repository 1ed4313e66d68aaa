#pragma once

#include <string>

namespace qvn::engines {

// A skip notice found while a run gathers its batch, reported right after
// the batch's count and size.
struct Notice {
    std::string name;
    int code = 0;
    int systemCode = 0;
};

} // namespace qvn::engines
