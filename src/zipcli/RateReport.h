#pragma once

#include <cstdint>
#include <string>

#include "ui/TransferProgress.h"

namespace qvn::zip {
class TZip;
}

namespace qvn::zipcli {

// Counts the files and bytes an engine run of a TZip reports, from its events,
// for a closing line: "3 files  1.5 MiB  12.3 MiB/s".
class RateReport {
public:
    explicit RateReport(zip::TZip& zip);

    std::string summary() const;

private:
    ui::TransferRate rate_;
    std::int32_t files_ = 0;
    std::int64_t bytes_ = 0;
};

} // namespace qvn::zipcli
