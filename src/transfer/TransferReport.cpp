#include "transfer/TransferReport.h"

#include <algorithm>

namespace qvn::transfer {

std::size_t TransferReport::notTried() const
{
    const std::size_t done = fetched + failed + keptOnServer.size();
    return listed > done ? listed - done : 0;
}

bool TransferReport::complete() const
{
    return failure.empty() && !cancelled && failed == 0 && keptOnServer.empty() && notTried() == 0;
}

std::string TransferReport::summary() const
{
    std::string text = std::to_string(fetched) + " fetched, " + std::to_string(failed) + " failed";
    if (!keptOnServer.empty()) {
        std::vector<std::string> reasons;
        for (const std::string& reason : keptOnServer)
            if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end())
                reasons.push_back(reason);
        text += ", " + std::to_string(keptOnServer.size()) + " kept on the server: ";
        for (std::size_t i = 0; i < reasons.size(); ++i)
            text += (i == 0 ? "" : "; ") + reasons[i];
    }
    if (notTried() > 0)
        text += ", " + std::to_string(notTried()) + " not tried";
    if (cancelled)
        text += " (cancelled)";
    return text;
}

} // namespace qvn::transfer
