#pragma once

#include <QFont>
#include <QWidget>

// Forms are laid out as they were designed: absolute places and sizes, and
// the "MS Sans Serif" face at a character height in pixels, falling back to
// what the system has.
namespace qvn::gui {

template <typename Control>
Control* place(Control* control, int left, int top, int width, int height)
{
    control->setGeometry(left, top, width, height);
    return control;
}

inline QFont formFont(int pixelHeight, bool bold = false)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

} // namespace qvn::gui
