/*
 * Turns the outcome lists of a transfer into a yes-or-no verdict and a text for the user; both
 * only read the report's fields.
 */
#include "transfer/TransferReport.h"

#include "transfer/TransferLog.h"

namespace qvn::transfer {

namespace {

// The names a summary lists of files never tried, at most; the log has all.
constexpr std::size_t ListedNotTried = 10;

// Gives nothing for an empty list, so the summary reads "0 failed" with no colon after it.
std::string named(const std::vector<FileNote>& notes)
{
    std::string text;
    for (const FileNote& note : notes)
        text += (text.empty() ? ": " : ", ") + quotedName(note.name) + " (" + note.reason + ")";
    return text;
}

} // namespace

bool TransferReport::complete() const
{
    // A run that listed nothing and met no failure counts as complete too; unverified plays no
    // part.
    return failure.empty() && !cancelled && failed.empty() && keptOnServer.empty() && notTried.empty();
}

std::string TransferReport::summary() const
{
    std::string text = std::to_string(fetched) + " fetched, " + std::to_string(failed.size()) + " failed" +
                       named(failed);
    if (!keptOnServer.empty())
        text += "; " + std::to_string(keptOnServer.size()) + " kept on the server" + named(keptOnServer);
    if (!notTried.empty()) {
        text += "; " + std::to_string(notTried.size()) + " not tried: ";
        // With 12 names, ten are listed and "and 2 more" follows.
        for (std::size_t i = 0; i < notTried.size() && i < ListedNotTried; ++i)
            text += (i == 0 ? "" : ", ") + quotedName(notTried[i]);
        if (notTried.size() > ListedNotTried)
            text += " and " + std::to_string(notTried.size() - ListedNotTried) + " more (the log names them)";
    }
    if (cancelled)
        text += " (cancelled)";
    return text;
}

} // namespace qvn::transfer
