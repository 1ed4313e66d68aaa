/*
 * Splits INI text into lines and files each value under its section and name in lower case. The
 * current section carries over from line to line until the next header. A line that fits no form
 * does not stop the reading: the first such line number is kept beside the values, and the caller
 * decides what to do with it.
 */
#include "settings/IniText.h"

#include "platform/Text.h"

namespace qvn::settings {

namespace {

bool isBlank(char c)
{
    // '\r' is here so that trimming a line also removes the CR of a CRLF ending; '\n' never
    // arrives, as lines are split at it.
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A value without its comment: one starts at a ';' after a blank.
std::string_view withoutComment(std::string_view value)
{
    // A ';' without a blank before it stays: "a;b ;c" gives "a;b".
    for (std::size_t i = 1; i < value.size(); ++i)
        if (value[i] == ';' && isBlank(value[i - 1]))
            return trimmed(value.substr(0, i));
    return value;
}

} // namespace

IniText readIniText(std::string_view text)
{
    static constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix(byteOrderMark.size());

    IniText result;
    std::string section;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // A last line without a line break uses up the rest, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;

        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        // A header without ']' falls through to the error below, even if it contains '='. Text
        // after the ']' is ignored.
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close != std::string_view::npos) {
                section = platform::lowerCase(trimmed(line.substr(1, close - 1)));
                continue;
            }
        } else if (const std::size_t separator = line.find_first_of("=:"); separator != std::string_view::npos) {
            // The split is at the first '=' or ':', so the value may contain either: "VendorHost =
            // a:80" gives "a:80". An empty name counts as an error.
            const std::string_view name = trimmed(line.substr(0, separator));
            if (!name.empty()) {
                const std::string_view value = withoutComment(trimmed(line.substr(separator + 1)));
                result.values[section][platform::lowerCase(name)] = std::string(value);
                continue;
            }
        }
        if (!result.errorLine)
            result.errorLine = lineNumber;
    }
    return result;
}

} // namespace qvn::settings
