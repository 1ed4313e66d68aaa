/*
 * Turns path texts into stored names and entry names into parts that can be created below a
 * destination. Both directions cut the text with splitParts, but storedNameOf repairs a name by
 * dropping what does not belong, while safeNameParts refuses the whole name.
 */
#include "EntryNames.h"

#include "HostIo.h"

#include <algorithm>
#include <array>

namespace qvn::engines {

namespace {

// The longest name of one file (as the host counts it) and the longest entry
// name.
constexpr std::size_t kMaxNamePart = 255;
// A name must stay below this, so 4095 bytes is the longest accepted.
constexpr std::size_t kMaxEntryName = 4096;

std::vector<std::string_view> splitParts(std::string_view text, bool backslashIsSeparator = true)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // The step past the last character closes the final part. Empty parts vanish, so "a//b/"
        // gives "a" and "b". The views point into text, which must outlive them.
        if (i == text.size() || text[i] == '/' || (backslashIsSeparator && text[i] == '\\')) {
            if (i > start)
                parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool isDeviceName(std::string_view part)
{
    static constexpr std::array<std::string_view, 4> kPlain{"CON", "PRN", "AUX", "NUL"};
    // Windows reserves these names with any extension, so only the text before the first dot
    // counts, without trailing spaces: "con .txt" is refused as CON.
    std::string base(part.substr(0, part.find('.')));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    std::transform(base.begin(), base.end(), base.begin(), [](char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    });
    if (std::find(kPlain.begin(), kPlain.end(), base) != kPlain.end())
        return true;
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' &&
           base[3] <= '9';
}

std::string foldedName(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

bool hasDrivePrefix(std::string_view name)
{
    return name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

bool hasControlCharacter(std::string_view part)
{
    return std::any_of(part.begin(), part.end(), [](char c) {
        // Where char is signed, bytes of UTF-8 text would be negative and pass for control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

} // namespace

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && foldedName(a) == foldedName(b);
}

std::string storedNameOf(std::string_view pathText)
{
    if (pathText.size() >= 2 && pathText[1] == ':')
        pathText.remove_prefix(2);
    std::string out;
    for (auto part : splitParts(pathText)) {
        // Dropped, not resolved: "C:\a\..\b" becomes "a/b", not "b".
        if (part == "." || part == "..")
            continue;
        if (!out.empty())
            out += '/';
        out += part;
    }
    return out;
}

std::optional<std::vector<std::string>> safeNameParts(std::string_view entryName, bool backslashIsSeparator)
{
    if (entryName.empty() || entryName.front() == '/' || (backslashIsSeparator && entryName.front() == '\\') ||
        hasDrivePrefix(entryName) || entryName.size() >= kMaxEntryName)
        return std::nullopt;
    std::vector<std::string> parts;
    for (auto part : splitParts(entryName, backslashIsSeparator)) {
        if (part == ".")
            continue;
        if (part == ".." || host::hostLength(part) > kMaxNamePart || hasControlCharacter(part) || isDeviceName(part) ||
            !host::takesNameAsIs(part))
            return std::nullopt;
        parts.emplace_back(part);
    }
    // Nothing but "." parts, as in "./", names no file; namesTheDestination tells this case from
    // an unsafe name.
    if (parts.empty())
        return std::nullopt;
    return parts;
}

bool namesTheDestination(std::string_view entryName, bool backslashIsSeparator)
{
    if (entryName.empty() || entryName.front() == '/' || (backslashIsSeparator && entryName.front() == '\\'))
        return false;
    const std::vector<std::string_view> parts = splitParts(entryName, backslashIsSeparator);
    // The name is not empty and does not begin with a separator, so there is at least one part and
    // all_of cannot succeed on an empty list.
    return std::ranges::all_of(parts, [](std::string_view part) { return part == "."; });
}

} // namespace qvn::engines
