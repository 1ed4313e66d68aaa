#pragma once

#include <string>
#include <string_view>

namespace qvn::win32 {

// The program's 8-bit texts are in the system's ANSI code page, the one the
// platform layer hands to the system; the windows speak UTF-16.
std::wstring wide(std::string_view text);
std::string narrow(std::wstring_view text);

// UTF-8 (the rich-text reader's output) as UTF-16.
std::wstring wideFromUtf8(std::string_view text);

// "\n" as the line break the system's controls show: "\r\n".
std::wstring withLineBreaks(std::wstring_view text);

// A name as a Windows user reads it: the engines' "/" shown as "\".
std::string withBackslashes(std::string name);

} // namespace qvn::win32
