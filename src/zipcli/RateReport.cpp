/*
 * Tallies files and bytes through two event handlers that it sets on the zip.
 */
#include "zipcli/RateReport.h"

#include "zip/TZip.h"

namespace qvn::zipcli {

RateReport::RateReport(zip::TZip& zip)
{
    // The handlers hold this object's address, so it must neither move nor die while the zip can
    // raise events.
    zip.OnZEDBeginFileEvent = [this](zip::TZip&, const std::string&, std::int32_t, std::int32_t, std::int32_t) {
        ++files_;
    };
    zip.OnZEDProgressEvent = [this](zip::TZip&, const std::string&, std::int32_t bytesDone, std::int32_t) {
        bytes_ += bytesDone;
    };
}

std::string RateReport::summary() const
{
    return ui::describeTransfer({{}, std::to_string(files_) + (files_ == 1 ? " file" : " files"), bytes_, {}},
                                rate_.bytesPerSecond(bytes_));
}

} // namespace qvn::zipcli
