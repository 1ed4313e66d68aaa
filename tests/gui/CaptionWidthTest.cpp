// The Qt boxes are at least wide enough for their caption, however short
// their text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "gui/QtUiServices.h"

namespace qvn::gui {
namespace {

// Runs the action on the modal box once it is shown.
void onModalBox(const std::function<void(QDialog&)>& action)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        timer->deleteLater();
        timer->stop();
        action(*box);
    });
    timer->start(10);
}

int titleTextWidth(const QString& caption)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption);
}

TEST(CaptionWidth, BoxesAreWideEnoughForTheirCaption)
{
    const std::string caption = "qvnlink - the vendor's file exchange and backups";
    QtUiServices ui(caption);
    // The caption's text and at least the room of the title bar's icon and
    // three buttons.
    const int needed = titleTextWidth(QString::fromStdString(caption)) + 4 * 16;

    int messageWidth = 0;
    onModalBox([&](QDialog& box) {
        messageWidth = box.width();
        box.accept();
    });
    ui.showMessage("ok");
    EXPECT_GE(messageWidth, needed);

    int inputWidth = 0;
    onModalBox([&](QDialog& box) {
        inputWidth = box.width();
        box.reject();
    });
    EXPECT_EQ(ui.inputBox({{}, "?", "", 0, false}), std::nullopt);
    EXPECT_GE(inputWidth, needed);
}

} // namespace
} // namespace qvn::gui
