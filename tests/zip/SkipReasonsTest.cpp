#include <gtest/gtest.h>

#include <cerrno>

#include "engines/EngineAbi.h"
#include "zip/SkipReasons.h"

// Why a file was skipped, in the words the logs and qvnzip show.
namespace qvn::zip {
namespace {

std::int32_t notice(std::int32_t code, std::int32_t detail)
{
    return code | detail << 8;
}

// Regression: these said "over 2 GiB" for a file of 1.1 GiB, "Input/output
// error" for a file that shrank, "Not a directory" for a link in the
// destination, "wrong or no password" for a password that was wrong.
TEST(SkipReasons, SayWhatHappened)
{
    const struct {
        std::int32_t value;
        const char* text;
    } cases[] = {
        {notice(QVN_SKIP_UNSUPPORTED, QVN_UNSUPPORTED_SIZE), "over 2 GiB"},
        {notice(QVN_SKIP_UNSUPPORTED, QVN_UNSUPPORTED_ARCHIVE_LIMIT),
         "with the files before it, the archive would pass 2 GiB"},
        {notice(QVN_SKIP_UNSUPPORTED, QVN_UNSUPPORTED_RUN_LIMIT),
         "with the entries before it, the run would pass 2 GiB; extract it in a run of its own"},
        {notice(QVN_SKIP_CANNOT_READ, QVN_READ_CHANGED), "cannot read: it changed while it was read"},
        {notice(QVN_SKIP_CANNOT_READ, ENOENT), "cannot read (No such file or directory)"},
        {notice(QVN_SKIP_CANNOT_WRITE, ELOOP),
         "cannot write: a folder on its way in the destination is a link, which is never followed"},
        {notice(QVN_SKIP_CANNOT_WRITE, ENOSPC), "cannot write (No space left on device)"},
        {notice(QVN_SKIP_NO_PASSWORD, QVN_PASSWORD_WRONG), "wrong password"},
        {notice(QVN_SKIP_NO_PASSWORD, 0), "no password was given"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SkipReasonText(c.value), c.text) << c.value;
}

} // namespace
} // namespace qvn::zip
