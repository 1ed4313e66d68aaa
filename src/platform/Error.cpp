/*
 * Builds errors that carry a message, a system code and an entry, and turns them into short texts.
 * The one-line form appends the details, which leave out whatever the message already contains.
 */
#include "platform/Error.h"

#include <string_view>
#include <utility>

namespace qvn {

Error::Error(const std::string& message, int systemCode, std::string entry)
    : std::runtime_error(message), systemCode_(systemCode), entry_(std::move(entry))
{
}

std::string errorDetails(const Error& error)
{
    const std::string message = error.what();
    std::string details;
    if (!error.entry().empty() && message.find(error.entry()) == std::string::npos)
        details = "\"" + error.entry() + "\"";
    if (error.systemCode() != 0) {
        const std::string reason = systemErrorMessage(error.systemCode());
        if (message.find(reason) == std::string::npos)
            details += (details.empty() ? "" : ": ") + reason;
    }
    return details;
}

std::string oneLineDescription(const std::exception& error)
{
    std::string line;
    // A run of line feeds gives one blank and a leading one gives none: "a\n\nb" becomes "a b".
    for (const char c : std::string_view(error.what())) {
        if (c != '\n')
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    // Other exception types have no code or entry, so their message stands alone.
    const auto* own = dynamic_cast<const Error*>(&error);
    const std::string details = own != nullptr ? errorDetails(*own) : std::string();
    return details.empty() ? line : line + " (" + details + ")";
}

} // namespace qvn
