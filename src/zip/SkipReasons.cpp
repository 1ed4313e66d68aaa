/*
 * Turns the number the engine sends with a skipped file into words and into two yes-or-no classes.
 * The low byte is the code, which picks the wording; the bits above it are a detail whose meaning
 * depends on that code: a sub-reason for some, a system error number for others. Both classifying
 * functions look at the code alone, so the detail cannot change their answer.
 */
#include "zip/SkipReasons.h"

#include <cerrno>

#include "engines/EngineAbi.h"
#include "platform/Error.h"

namespace qvn::zip {

namespace {

std::string unsupported(std::int32_t detail)
{
    switch (detail) {
    case QVN_UNSUPPORTED_METHOD:
        return "unsupported compression method";
    case QVN_UNSUPPORTED_ENCRYPTION:
        return "unsupported encryption";
    case QVN_UNSUPPORTED_SIZE:
        return "over 2 GiB";
    case QVN_UNSUPPORTED_LINK:
        return "a link";
    case QVN_UNSUPPORTED_SPECIAL:
        return "not a regular file";
    case QVN_UNSUPPORTED_ARCHIVE_LIMIT:
        return "with the files before it, the archive would pass 2 GiB";
    case QVN_UNSUPPORTED_RUN_LIMIT:
        return "with the entries before it, the run would pass 2 GiB; extract it in a run of its own";
    default:
        return "not supported";
    }
}

std::string kept(std::int32_t detail)
{
    switch (detail) {
    case QVN_KEPT_UP_TO_DATE:
        return "up to date";
    case QVN_KEPT_EXISTING:
        return "the existing file is kept";
    case QVN_KEPT_DUPLICATE:
        return "the same name twice, stored once";
    default:
        return "kept";
    }
}

std::string withSystemError(std::string text, std::int32_t systemCode)
{
    // Zero stands for no system code, so the text then goes out without brackets.
    return systemCode == 0 ? text : text + " (" + systemErrorMessage(systemCode) + ")";
}

std::string cannotRead(std::int32_t detail)
{
    // This value has to be tested first, since any other detail is taken for a system error
    // number.
    if (detail == QVN_READ_CHANGED)
        return "cannot read: it changed while it was read";
    return withSystemError("cannot read", detail);
}

std::string cannotWrite(std::int32_t detail)
{
    // The engine never writes through a link; ELOOP says it met one.
    if (detail == ELOOP)
        return "cannot write: a folder on its way in the destination is a link, which is never followed";
    return withSystemError("cannot write", detail);
}

} // namespace

std::string SkipReasonText(std::int32_t noticeValue)
{
    // Shifting as unsigned fills the top with zeros, so the detail is never negative: 0x00000D07
    // splits into code 7 and detail 13, and -1 into code 255 and detail 0xFFFFFF.
    const std::int32_t detail = static_cast<std::int32_t>(static_cast<std::uint32_t>(noticeValue) >> 8);
    switch (noticeValue & 0xFF) {
    case QVN_SKIP_NO_MATCH:
        return "nothing matches";
    case QVN_SKIP_NOT_PRESENT:
        return "not present, so not freshened";
    case QVN_SKIP_KEPT:
        return kept(detail);
    case QVN_SKIP_NO_PASSWORD:
        return detail == QVN_PASSWORD_WRONG ? "wrong password" : "no password was given";
    case QVN_SKIP_DAMAGED:
        return "damaged";
    case QVN_SKIP_UNSUPPORTED:
        return unsupported(detail);
    case QVN_SKIP_UNSAFE_NAME:
        return "unsafe name";
    case QVN_SKIP_CANNOT_READ:
        return cannotRead(detail);
    case QVN_SKIP_CANNOT_WRITE:
        return cannotWrite(detail);
    default:
        return "skipped (code " + std::to_string(noticeValue & 0xFF) + ")";
    }
}

bool SkipWasChosen(std::int32_t noticeValue)
{
    const std::int32_t code = noticeValue & 0xFF;
    return code == QVN_SKIP_NOT_PRESENT || code == QVN_SKIP_KEPT;
}

bool SkipCountsAsFailure(std::int32_t noticeValue)
{
    const std::int32_t code = noticeValue & 0xFF;
    // A range test, so it relies on how the engine numbers its codes; a new code placed between
    // these two would count as a failure without any change here.
    return code >= QVN_SKIP_NO_PASSWORD && code <= QVN_SKIP_CANNOT_WRITE;
}

} // namespace qvn::zip
