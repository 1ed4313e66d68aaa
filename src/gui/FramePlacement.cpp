#include "gui/FramePlacement.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace qvn::gui {

namespace {

// Runs the placement again on the first event of the window that comes with
// other frame margins than the placement used, then goes. A window manager
// that frames the window where it asked to be sends no move: the first paint
// after the mapping is the first sure sign.
class PlaceWhenFramed : public QObject {
public:
    PlaceWhenFramed(QWidget* window, std::function<void()> place)
        : QObject(window), window_(window), place_(std::move(place))
    {
        place_();
        placedWith_ = frameMargins(window_);
        window_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == window_ &&
            (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize || type == QEvent::Paint) &&
            frameMargins(window_) != placedWith_) {
            window_->removeEventFilter(this);
            place_();
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> place_;
    QMargins placedWith_;
};

} // namespace

QMargins frameMargins(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle != nullptr ? handle->frameMargins() : QMargins();
}

void setOuterGeometry(QWidget* window, const QRect& outer)
{
    window->setGeometry(outer.marginsRemoved(frameMargins(window)));
}

void placeByFrame(QWidget* window, std::function<void()> place)
{
    new PlaceWhenFramed(window, std::move(place));
}

} // namespace qvn::gui
