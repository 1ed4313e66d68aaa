/*
 * Words a skip code for the user and tells chosen skips from failures.
 */
#include "zipcli/SkipReasons.h"

#include "engines/EngineAbi.h"
#include "platform/Error.h"

namespace qvn::zipcli {

std::string skipReason(std::int32_t skipCode, std::int32_t systemCode)
{
    std::string reason;
    switch (skipCode) {
    case QVN_SKIP_NO_MATCH:
        reason = "nothing matched";
        break;
    case QVN_SKIP_NOT_PRESENT:
        reason = "not present, so not freshened";
        break;
    case QVN_SKIP_KEPT:
        reason = "kept";
        break;
    case QVN_SKIP_NO_PASSWORD:
        reason = "no password, or a wrong one";
        break;
    case QVN_SKIP_DAMAGED:
        reason = "damaged";
        break;
    case QVN_SKIP_UNSUPPORTED:
        reason = "not supported (method, encryption, a link, or 2 GiB and more)";
        break;
    case QVN_SKIP_UNSAFE_NAME:
        reason = "unsafe name";
        break;
    case QVN_SKIP_CANNOT_READ:
        reason = "cannot read";
        break;
    case QVN_SKIP_CANNOT_WRITE:
        reason = "cannot write";
        break;
    // An unknown code still shows its number, so 99 would read "skipped (code 99)".
    default:
        reason = "skipped (code " + std::to_string(skipCode) + ")";
        break;
    }
    // Zero means there is no system error to add; otherwise its message follows the reason after a
    // colon.
    if (systemCode != 0)
        reason += ": " + systemErrorMessage(systemCode);
    return reason;
}

// Both codes come from the user's choice about existing or absent files; every other code, an
// unknown one included, counts as not chosen.
bool skipWasChosen(std::int32_t skipCode)
{
    return skipCode == QVN_SKIP_NOT_PRESENT || skipCode == QVN_SKIP_KEPT;
}

} // namespace qvn::zipcli
