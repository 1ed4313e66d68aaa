/*
 * Reads names and sizes out of a server's listings. parseNameList and selectNames handle plain
 * listings, one name a line. sizeFromListLines passes each long line to fileOfListLine, which
 * finds the columns by tokens but takes the name from the line itself, so that blanks inside a
 * name survive. isSafeLocalName is a separate test on a remote name.
 */
#include "net/NameList.h"

#include <charconv>
#include <utility>

#include "platform/FileSearch.h"

namespace qvn::net {

std::vector<std::string> parseNameList(std::string_view listing)
{
    std::vector<std::string> names;
    while (!listing.empty()) {
        const auto end = listing.find('\n');
        std::string_view line = listing.substr(0, end);
        // A last line without a line end still counts: substr(0, npos) took all the rest, and the
        // listing becomes empty here, which ends the loop.
        listing = end == std::string_view::npos ? std::string_view() : listing.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            names.emplace_back(line);
    }
    return names;
}

std::vector<std::string> selectNames(const std::vector<std::string>& names, std::string_view mask)
{
    std::vector<std::string> selected;
    for (const auto& name : names) {
        if (name == "." || name == "..")
            continue;
        if (platform::matchesWildcard(name, mask))
            selected.push_back(name);
    }
    return selected;
}

namespace {

// Both members refer to the line that was split, so a token is of use only while that line exists.
struct Token {
    std::string_view text;
    std::size_t end; // where the token ends in its line
};

std::vector<Token> tokensOf(std::string_view line)
{
    std::vector<Token> tokens;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        const std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
            ++pos;
        // Blanks at the end of the line leave an empty run, which is no token.
        if (pos > start)
            tokens.push_back({line.substr(start, pos - start), pos});
    }
    return tokens;
}

std::optional<std::uint64_t> number(std::string_view digits)
{
    std::uint64_t value = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that is no digit, so the end is compared too: "12a"
    // is refused, as is a value beyond 64 bits.
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

bool isMonth(std::string_view token)
{
    static constexpr std::string_view months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The month serves as the mask, so case is treated as it is for names in selectNames.
    for (const std::string_view month : months)
        if (token.size() == 3 && platform::matchesWildcard(token, month))
            return true;
    return false;
}

// The name that follows a token, without the one run of blanks before it.
std::string_view nameAfter(std::string_view line, const Token& token)
{
    std::size_t pos = token.end;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
    return line.substr(pos);
}

// A plain file's size and name from one LIST line, Unix or DOS.
std::optional<std::pair<std::uint64_t, std::string_view>> fileOfListLine(std::string_view line)
{
    const std::vector<Token> tokens = tokensOf(line);
    // Ten characters are the file type and nine permissions; "-" as the type means a plain file,
    // so folders and links are passed over.
    if (tokens.size() >= 4 && tokens[0].text.size() >= 10 && tokens[0].text[0] == '-') {
        // Permissions, links, owner, [group,] size, month, day, time or year, name.
        for (std::size_t i = 3; i + 3 < tokens.size(); ++i)
            if (isMonth(tokens[i].text))
                if (const auto size = number(tokens[i - 1].text))
                    return std::make_pair(*size, nameAfter(line, tokens[i + 2]));
        return std::nullopt;
    }
    // The DOS form: "12-16-26  07:57AM  1234 name" has its size in the third column. A folder has
    // "<DIR>" there, which is no number.
    if (tokens.size() >= 4 && tokens[0].text.find('-') != std::string_view::npos && number(tokens[2].text))
        return std::make_pair(*number(tokens[2].text), nameAfter(line, tokens[2]));
    return std::nullopt;
}

} // namespace

std::optional<std::uint64_t> sizeFromListLines(const std::vector<std::string>& lines, std::string_view name)
{
    std::optional<std::uint64_t> size;
    int files = 0;
    for (const std::string& line : lines) {
        const auto file = fileOfListLine(line);
        if (!file)
            continue;
        // Counts plain files of any name, so two of them give nullopt even if one has the right
        // name. A heading such as "total 8" is not counted.
        ++files;
        if (file->second == name)
            size = file->first;
    }
    return files == 1 ? size : std::nullopt;
}

bool isSafeLocalName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        // Where char is signed, the bytes of a UTF-8 letter are negative and would pass for
        // control characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

} // namespace qvn::net
