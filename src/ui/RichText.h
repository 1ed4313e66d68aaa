#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvn::ui {

// A run of text in one character format, as a rich-edit control shows it.
struct TextRun {
    std::string text; // UTF-8; "\n" ends a paragraph
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const TextRun&) const = default;
};

// Whether fetched data is rich text (RTF) rather than plain text.
bool isRichText(std::string_view data);

// The text of an RTF document with its bold, italic and underline runs:
// paragraphs, line breaks, tabs, "\'hh" characters (Windows-1252) and "\uN"
// characters; font, colour and style tables, pictures and other hidden parts
// are left out.
std::vector<TextRun> readRichText(std::string_view rtf);

// Plain data as UTF-8: kept when it is UTF-8 already, else read as
// Windows-1252, the code page of the texts the vendor publishes.
std::string plainTextAsUtf8(std::string_view data);

} // namespace qvn::ui
