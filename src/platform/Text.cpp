/*
 * Converts between decimal text and integers, changes the case of ASCII letters and cuts path
 * texts into parts. The path functions look at the characters only and never ask the file system.
 * extractFilePath and extractFileName cut at the same place, found by nameStart, so their results
 * put together give the path again.
 */
#include "platform/Text.h"

#include <limits>

#include "platform/Error.h"

namespace qvn::platform {

namespace {

[[noreturn]] void notAnInteger(std::string_view text)
{
    throw ConvertError("'" + std::string(text) + "' is not a valid integer value", 0, std::string(text));
}

// Without a "\" or ":" the result is 0: the whole path is the name and the folder part is empty.
// For "C:x.txt" it is 2.
std::size_t nameStart(std::string_view path)
{
    const auto last = path.find_last_of("\\:");
    return last == std::string_view::npos ? 0 : last + 1;
}

} // namespace

std::int32_t strToInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        notAnInteger(text);
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            notAnInteger(text);
        value = value * 10 + (c - '0');
        // The bound is one above the largest 32-bit value, so that the digits of -2147483648 pass
        // before the sign is applied. Checking at each digit also keeps a long text from
        // overflowing value.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            notAnInteger(text);
    }
    if (negative)
        value = -value;
    // Refuses 2147483648 without a minus sign, which the bound in the loop let through.
    if (value > std::numeric_limits<std::int32_t>::max())
        notAnInteger(text);
    return static_cast<std::int32_t>(value);
}

std::string intToStr(std::int64_t value)
{
    return std::to_string(value);
}

std::string upperCase(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string lowerCase(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

std::string extractFileName(std::string_view path)
{
    return std::string(path.substr(nameStart(path)));
}

std::string extractFilePath(std::string_view path)
{
    return std::string(path.substr(0, nameStart(path)));
}

std::string extractFileExt(std::string_view path)
{
    // Searching the name alone keeps the dot of a folder out: "C:\a.b\file" has no extension.
    const std::string_view name = path.substr(nameStart(path));
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string extractFileDrive(std::string_view path)
{
    if (path.size() >= 2 && path[1] == ':')
        return std::string(path.substr(0, 2));
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        // "\\server\share": up to the separator that follows the share name.
        const auto server = path.find('\\', 2);
        if (server == std::string_view::npos)
            return std::string(path);
        // When nothing follows the share name, share is npos and substr returns the whole path.
        const auto share = path.find('\\', server + 1);
        return std::string(path.substr(0, share));
    }
    return {};
}

} // namespace qvn::platform
