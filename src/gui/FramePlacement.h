#pragma once

#include <QMargins>
#include <QRect>
#include <functional>

class QWidget;

namespace qvn::gui {

// The frame a window manager puts around a top-level window's client area;
// empty while it is not known (the window was never shown, or has no frame).
QMargins frameMargins(const QWidget* window);

// Sizes and moves a top-level window so that its outer rectangle, frame
// included, is the given one.
void setOuterGeometry(QWidget* window, const QRect& outer);

// Places a top-level window by its outer rectangle. Under a window manager the
// frame is known only once the window is managed, after it is first shown, so
// the placement runs now and once more when the frame becomes known; later
// changes of the frame (a theme, maximising) leave the window alone.
void placeByFrame(QWidget* window, std::function<void()> place);

} // namespace qvn::gui
