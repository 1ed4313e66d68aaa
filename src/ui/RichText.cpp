/*
 * Turns fetched text, RTF or plain, into UTF-8. For RTF, one pass keeps a current format and a
 * stack of the formats saved at each opening brace; a backslash leads to controlWord, which
 * changes the format or puts out characters. Text output meets in emitCode, which drops hidden
 * text and starts a new run when the format differs. Plain data is kept when it passes isUtf8,
 * else mapped byte by byte from Windows-1252.
 */
#include "ui/RichText.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace qvn::ui {

namespace {

// Packs a code point into one to four bytes, with six bits in each byte after the first: 0x20AC
// becomes E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Windows-1252 byte to its Unicode code point.
std::uint32_t fromWindows1252(unsigned char byte)
{
    // Only the bytes 0x80 to 0x9F need the table: 0x80 becomes 0x20AC, while 0xE9 is its own code
    // point.
    static constexpr std::array<std::uint16_t, 32> high = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : byte;
}

bool isUtf8(std::string_view data)
{
    std::size_t i = 0;
    while (i < data.size()) {
        const auto lead = static_cast<unsigned char>(data[i]);
        // The high bits of the lead byte give the length: 0xC3 starts two bytes, 0xE2 three. A
        // continuation byte in this place, such as 0x80, gives 0 and fails, as does a sequence cut
        // off by the end of the data.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > data.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(data[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// The state that braces save and restore as a whole, so a change made inside a group ends with the
// group.
struct Format {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool hidden = false; // inside a destination that is not shown
    int unicodeSkip = 1; // characters that stand in for a "\uN"
};

// Reads RTF into runs, one character at a time.
class RtfReader {
public:
    explicit RtfReader(std::string_view rtf) : rtf_(rtf) {}

    std::vector<TextRun> read()
    {
        while (pos_ < rtf_.size()) {
            const char c = rtf_[pos_++];
            if (c == '{') {
                // The new group goes on with its parent's format, hidden included, so groups
                // nested in a hidden destination stay hidden too.
                stack_.push_back(format_);
                startOfGroup_ = true;
                continue;
            }
            // The flag holds for just the one character after "{", so only a control word directly
            // behind the brace can name a destination.
            const bool groupStart = startOfGroup_;
            startOfGroup_ = false;
            if (c == '}') {
                // A closing brace without a partner leaves the format as it is.
                if (!stack_.empty()) {
                    format_ = stack_.back();
                    stack_.pop_back();
                }
            } else if (c == '\\') {
                controlWord(groupStart);
            } else if (c != '\r' && c != '\n') {
                // Raw line breaks only lay out the RTF source; breaks in the text come from
                // control words.
                emit(static_cast<unsigned char>(c));
            }
        }
        // The runs are moved out, so a reader serves for one read.
        return std::move(runs_);
    }

private:
    // Starts just behind the backslash and takes letters, an optional signed number and one
    // optional space. For "\b0 text" that is the word "b" with parameter 0, and reading goes on at
    // "t".
    void controlWord(bool groupStart)
    {
        if (pos_ >= rtf_.size())
            return;
        const char first = rtf_[pos_];
        if (!isLetter(first)) {
            ++pos_;
            controlSymbol(first);
            return;
        }
        const std::size_t start = pos_;
        while (pos_ < rtf_.size() && isLetter(rtf_[pos_]))
            ++pos_;
        const std::string word(rtf_.substr(start, pos_ - start));
        bool hasParameter = false;
        long parameter = 0;
        const std::size_t digits = pos_;
        if (pos_ < rtf_.size() && (rtf_[pos_] == '-' || isDigit(rtf_[pos_]))) {
            ++pos_;
            while (pos_ < rtf_.size() && isDigit(rtf_[pos_]))
                ++pos_;
            parameter = std::strtol(std::string(rtf_.substr(digits, pos_ - digits)).c_str(), nullptr, 10);
            hasParameter = true;
        }
        // This space ends the control word and is not text; a second one would be.
        if (pos_ < rtf_.size() && rtf_[pos_] == ' ')
            ++pos_;
        apply(word, hasParameter, parameter, groupStart);
    }

    void controlSymbol(char symbol)
    {
        if (symbol == '\'') {
            // Both hex digits must be there; at a cut-off end nothing is put out.
            if (pos_ + 2 <= rtf_.size()) {
                const std::string hex(rtf_.substr(pos_, 2));
                pos_ += 2;
                emitCode(fromWindows1252(static_cast<unsigned char>(std::strtoul(hex.c_str(), nullptr, 16))));
            }
        } else if (symbol == '*') {
            format_.hidden = true; // an optional destination this reader does not know
        } else if (symbol == '~') {
            emitCode(0xA0);
        } else if (symbol == '\\' || symbol == '{' || symbol == '}') {
            emit(static_cast<unsigned char>(symbol));
        } else if (symbol == '\n' || symbol == '\r') {
            // Of a CR LF pair only the CR is taken here; read skips the LF, so the pair gives one
            // break.
            emit('\n');
        }
    }

    void apply(const std::string& word, bool hasParameter, long parameter, bool groupStart)
    {
        static const std::set<std::string> hiddenDestinations = {
            "fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer", "headerl", "headerr",
            "footerl", "footerr", "object", "themedata", "listtable", "listoverridetable", "rsidtbl",
            "generator", "xmlnstbl", "latentstyles", "datastore", "filetbl", "revtbl", "fldinst"};
        // A bare word switches a format on and a parameter of 0 switches it off: "\b" against
        // "\b0".
        const bool on = !hasParameter || parameter != 0;
        // Hiding lasts until the group's closing brace brings back the saved format. Without
        // groupStart these words match no other branch and are ignored.
        if (groupStart && hiddenDestinations.count(word) != 0)
            format_.hidden = true;
        else if (word == "par" || word == "line" || word == "row")
            emit('\n');
        else if (word == "tab" || word == "cell")
            emit('\t');
        else if (word == "b")
            format_.bold = on;
        else if (word == "i")
            format_.italic = on;
        else if (word == "ul")
            format_.underline = on;
        else if (word == "ulnone")
            format_.underline = false;
        else if (word == "plain")
            format_.bold = format_.italic = format_.underline = false;
        else if (word == "uc" && hasParameter)
            format_.unicodeSkip = static_cast<int>(parameter);
        else if (word == "u" && hasParameter)
            unicodeCharacter(parameter);
        else if (word == "emdash")
            emitCode(0x2014);
        else if (word == "endash")
            emitCode(0x2013);
        else if (word == "bullet")
            emitCode(0x2022);
    }

    void unicodeCharacter(long parameter)
    {
        // RTF writes the number as signed 16 bits, so codes above 32767 come as negatives: -3913
        // stands for 61623.
        emitCode(static_cast<std::uint32_t>(parameter < 0 ? parameter + 65536 : parameter));
        // Skip the stand-in characters that follow for readers without Unicode.
        for (int skipped = 0; skipped < format_.unicodeSkip && pos_ < rtf_.size(); ++skipped) {
            if (rtf_[pos_] == '\\' && pos_ + 1 < rtf_.size() && rtf_[pos_ + 1] == '\'')
                pos_ += 4;
            else if (rtf_[pos_] == '{' || rtf_[pos_] == '}' || rtf_[pos_] == '\\')
                break;
            else
                ++pos_;
        }
    }

    void emit(unsigned char byte) { emitCode(fromWindows1252(byte)); }

    void emitCode(std::uint32_t code)
    {
        if (format_.hidden)
            return;
        // Compares with the last run, not with the last format change, so switching bold on and
        // off with no text between adds no empty run.
        if (runs_.empty() || runs_.back().bold != format_.bold || runs_.back().italic != format_.italic ||
            runs_.back().underline != format_.underline)
            runs_.push_back({{}, format_.bold, format_.italic, format_.underline});
        appendUtf8(runs_.back().text, code);
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // A view only: the caller's data must outlive the reader.
    std::string_view rtf_;
    std::size_t pos_ = 0;
    Format format_;
    std::vector<Format> stack_;
    bool startOfGroup_ = false;
    std::vector<TextRun> runs_;
};

} // namespace

// Data shorter than five characters gives a shorter piece and does not match.
bool isRichText(std::string_view data)
{
    return data.substr(0, 5) == "{\\rtf";
}

std::vector<TextRun> readRichText(std::string_view rtf)
{
    return RtfReader(rtf).read();
}

std::string plainTextAsUtf8(std::string_view data)
{
    // This test has to come first: any bytes can be read as Windows-1252, so only UTF-8 can be
    // ruled out.
    if (isUtf8(data))
        return std::string(data);
    std::string out;
    for (const char c : data)
        appendUtf8(out, fromWindows1252(static_cast<unsigned char>(c)));
    return out;
}

} // namespace qvn::ui
