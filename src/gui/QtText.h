#pragma once

#include <QString>
#include <string>

namespace qvn::gui {

// The program's 8-bit texts are UTF-8 on this system.
inline QString toQt(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string fromQt(const QString& text)
{
    return text.toStdString();
}

} // namespace qvn::gui
