/*
 * Converts texts between the 8-bit code pages and UTF-16, and adapts line breaks and path
 * separators for display. Both directions call the system twice, first for the length and then for
 * the text.
 */
#include "win32/WideText.h"

#include <windows.h>

#include <algorithm>

namespace qvn::win32 {

namespace {

std::wstring toWide(unsigned codePage, std::string_view text)
{
    // The system's conversion reports a length of 0 as an error, so empty text is answered here.
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    // With an explicit length no terminating NUL is counted or written, so the result has exactly
    // this size.
    const int count = ::MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(count), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), length, result.data(), count);
    return result;
}

} // namespace

std::wstring wide(std::string_view text)
{
    return toWide(CP_ACP, text);
}

std::wstring wideFromUtf8(std::string_view text)
{
    return toWide(CP_UTF8, text);
}

std::string narrow(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    const int count = ::WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(count), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), length, result.data(), count, nullptr, nullptr);
    return result;
}

std::wstring withLineBreaks(std::wstring_view text)
{
    std::wstring lines;
    for (const wchar_t c : text) {
        // "a\nb" becomes "a\r\nb". The input should have bare "\n" only: an existing "\r\n" would
        // get a second "\r".
        if (c == L'\n')
            lines += L'\r';
        lines += c;
    }
    return lines;
}

std::string withBackslashes(std::string name)
{
    // Replacing byte by byte is sound in double-byte code pages too, as "/" does not occur there
    // as a second byte.
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

} // namespace qvn::win32
