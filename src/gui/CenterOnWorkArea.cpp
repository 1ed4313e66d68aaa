#include "gui/CenterOnWorkArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qvn::gui {

void CenterOnWorkArea(QWidget* window)
{
    const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect frame = window->frameGeometry();
    const QRect workArea = screen->availableGeometry();
    window->move(workArea.left() + (workArea.width() - frame.width()) / 2,
                 workArea.top() + (workArea.height() - frame.height()) / 2);
}

} // namespace qvn::gui
