/*
 * Centres a window by its outer rectangle: half of the space left around the framed size goes to
 * each side, and the window stays where it is when no screen is found.
 */
#include "gui/CenterOnWorkArea.h"

#include "gui/FramePlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qvn::gui {

void CenterOnWorkArea(QWidget* window)
{
    const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QSize outer = window->size().grownBy(frameMargins(window));
    const QRect workArea = screen->availableGeometry();
    setOuterGeometry(window, {QPoint(workArea.left() + (workArea.width() - outer.width()) / 2,
                                     workArea.top() + (workArea.height() - outer.height()) / 2),
                              outer});
}

} // namespace qvn::gui
