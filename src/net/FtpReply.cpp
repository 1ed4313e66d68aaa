/*
 * Cuts the control connection's bytes into replies and reads single facts out of them. feed
 * appends to one buffer; next and hasCompleteReply both run parse over it from the start, and only
 * next removes what was read, so a reply can be looked for before it is taken. The free functions
 * work on a finished reply: the port and size readers go through text, which drops the codes,
 * while the facts reader takes the raw lines because their leading blank matters.
 */
#include "net/FtpReply.h"

#include <charconv>

#include "net/FtpError.h"

namespace qvn::net {

namespace {

// A reply of more than this many bytes is no FTP reply.
constexpr std::size_t MaxReplyBytes = 64 * 1024;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The code of a line that starts with three digits followed by sep (or that
// is only the three digits, when sep is ' '); 0 otherwise.
int codeOf(std::string_view line, char sep)
{
    if (line.size() < 3 || !isDigit(line[0]) || !isDigit(line[1]) || !isDigit(line[2]))
        return 0;
    if (line.size() > 3 && line[3] != sep)
        return 0;
    if (line.size() == 3 && sep != ' ')
        return 0;
    // "226" gives 2 * 100 + 2 * 10 + 6. A line of code 000 gives 0 as well and so counts as having
    // no code.
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

// Lines inside a multi-line reply often carry no code and are kept whole: in a 211 reply
// "211-Features:" becomes "Features:", but " MDTM" keeps its blank.
std::string_view stripCode(std::string_view line, int code)
{
    if (codeOf(line, ' ') == code || codeOf(line, '-') == code)
        return line.size() > 4 ? line.substr(4) : std::string_view();
    return line;
}

} // namespace

std::string FtpReply::text() const
{
    std::string result;
    for (const auto& line : lines) {
        // The test is on the text so far, so empty lines at the front add no line feed: "211-"
        // followed by "x" gives just "x".
        if (!result.empty())
            result += '\n';
        result += stripCode(line, code);
    }
    return result;
}

void FtpReplyParser::feed(std::string_view bytes)
{
    buffer_.append(bytes);
}

std::optional<FtpReply> FtpReplyParser::next()
{
    return parse(true);
}

// Leaves the buffer as it is, so a following next returns the same reply. Bytes that are no reply
// raise here just as they do there.
bool FtpReplyParser::hasCompleteReply()
{
    return parse(false).has_value();
}

// Keeps no state between calls: an unfinished reply is read again from its first line once more
// bytes have come. When it raises, the buffer stays unchanged.
std::optional<FtpReply> FtpReplyParser::parse(bool consume)
{
    FtpReply reply;
    std::size_t pos = 0;
    for (;;) {
        const auto end = buffer_.find('\n', pos);
        if (end == std::string::npos) {
            // Checked only when the buffer runs out before the reply ends, so it bounds how much
            // an unfinished reply can pile up; a reply already complete is returned.
            if (buffer_.size() > MaxReplyBytes)
                throw FtpProtocolError("The server's reply is too long.");
            return std::nullopt;
        }
        std::string_view line(buffer_.data() + pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos = end + 1;

        // The first line settles the code and the form: a blank after the code makes it the whole
        // reply, a hyphen opens a multi-line one.
        if (reply.lines.empty()) {
            const int single = codeOf(line, ' ');
            const int multi = codeOf(line, '-');
            if (single == 0 && multi == 0)
                throw FtpProtocolError("The server sent no FTP reply: " + std::string(line));
            reply.code = single != 0 ? single : multi;
            reply.lines.emplace_back(line);
            if (single != 0)
                break;
        } else {
            reply.lines.emplace_back(line);
            // Only the opening code followed by a blank, or standing alone, ends the reply. After
            // "211-Features:" the lines "211-more" and "226 x" are still part of it; "211 End"
            // closes it.
            if (codeOf(line, ' ') == reply.code)
                break;
        }
    }
    // pos stands just past the last line's line feed, so the bytes of a following reply stay for
    // the next call.
    if (consume)
        buffer_.erase(0, pos);
    return reply;
}

std::uint16_t passivePort(const FtpReply& reply)
{
    const std::string text = reply.text();
    // The first run of six comma-separated numbers, wherever it stands.
    for (std::size_t start = 0; start < text.size(); ++start) {
        // A group may start only at the first digit of a number. Otherwise one beginning with 300,
        // refused as too large, would be tried again from its second digit as 00 and accepted.
        if (!isDigit(text[start]) || (start > 0 && isDigit(text[start - 1])))
            continue;
        unsigned numbers[6] = {};
        std::size_t pos = start;
        int count = 0;
        for (; count < 6; ++count) {
            const char* first = text.data() + pos;
            const char* last = text.data() + text.size();
            const auto [ptr, ec] = std::from_chars(first, last, numbers[count]);
            // from_chars takes no blank or sign before an unsigned number and reports overflow, so
            // each number must be plain digits from 0 to 255.
            if (ec != std::errc() || ptr == first || numbers[count] > 255)
                break;
            pos = static_cast<std::size_t>(ptr - text.data());
            if (count < 5) {
                if (pos >= text.size() || text[pos] != ',')
                    break;
                ++pos;
            }
        }
        // count gets to 6 only when no check above broke out of the loop; a shorter run of numbers
        // leaves it lower and the search goes on.
        if (count == 6) {
            // The port's high byte comes first: 19,137 gives 19 * 256 + 137 = 5001.
            const auto port = static_cast<std::uint16_t>(numbers[4] * 256 + numbers[5]);
            if (port == 0)
                break;
            return port;
        }
    }
    throw FtpProtocolError("The server's passive-mode reply names no address: " + text);
}

std::optional<std::uint64_t> sizeFromReply(const FtpReply& reply)
{
    const std::string text = reply.text();
    std::uint64_t size = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
    // The number must fill the whole text: "1234" is a size, while "1234 bytes", an empty text or
    // a number beyond 64 bits is none.
    if (ec != std::errc() || ptr == text.data() || ptr != text.data() + text.size())
        return std::nullopt;
    return size;
}

std::optional<std::uint64_t> sizeFromTransferReply(const FtpReply& reply)
{
    const std::string text = reply.text();
    // Searched from the end, so that brackets in the file name do no harm: in "for a(1).txt (1234
    // bytes)." the nearest "(" before " bytes)" opens the size.
    const auto close = text.rfind(" bytes)");
    if (close == std::string::npos)
        return std::nullopt;
    const auto open = text.rfind('(', close);
    if (open == std::string::npos)
        return std::nullopt;
    std::uint64_t size = 0;
    const char* first = text.data() + open + 1;
    const char* last = text.data() + close;
    const auto [ptr, ec] = std::from_chars(first, last, size);
    if (ec != std::errc() || ptr == first || ptr != last)
        return std::nullopt;
    return size;
}

std::optional<std::uint64_t> sizeFromFactsReply(const FtpReply& reply, std::string_view name)
{
    for (const std::string& line : reply.lines) {
        // The fact line starts with one blank: " fact=value;fact=value; name".
        if (line.size() < 2 || line[0] != ' ')
            continue;
        const std::string_view entry = std::string_view(line).substr(1);
        // The first blank ends the facts and all behind it is the name, so a name with blanks
        // still compares whole.
        const auto gap = entry.find(' ');
        if (gap == std::string_view::npos || entry.substr(gap + 1) != name)
            continue;
        std::string_view facts = entry.substr(0, gap);
        while (!facts.empty()) {
            const auto end = facts.find(';');
            const std::string_view fact = facts.substr(0, end);
            // Moved on before the fact is examined, so that each continue below goes to the next
            // fact.
            facts = end == std::string_view::npos ? std::string_view() : facts.substr(end + 1);
            // "size=" has five characters; a fact no longer than that has no value to read.
            if (fact.size() <= 5)
                continue;
            std::string key(fact.substr(0, 5));
            for (char& c : key)
                c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            if (key != "size=")
                continue;
            std::uint64_t size = 0;
            const std::string_view digits = fact.substr(5);
            const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
            if (ec == std::errc() && ptr == digits.data() + digits.size())
                return size;
        }
    }
    return std::nullopt;
}

} // namespace qvn::net
