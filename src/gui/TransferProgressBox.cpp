/*
 * Shows a running transfer and takes the request to cancel it. The constructor disables the other
 * visible windows and shows the box; each update then refreshes the texts and runs the waiting
 * window events, which is how a press of Cancel gets in. The press only sets a flag, which
 * cancelRequested reports to the transfer. The destructor enables the windows again, so the box
 * should live as long as the transfer.
 */
#include "gui/TransferProgressBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/QtText.h"

namespace qvn::gui {

TransferProgressBox::TransferProgressBox(const QString& title, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mainWindow_(mainWindow),
      phase_(new QLabel(this)),
      file_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(title);
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(phase_);
    layout->addWidget(file_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    phase_->setText(QStringLiteral("..."));
    bar_->setRange(0, 100);
    bar_->hide();
    connect(cancel_, &QPushButton::clicked, this, &TransferProgressBox::requestCancel);
    // Comes before the first events are run below, so no click on another window can start a
    // second command.
    disableOtherWindows();
    adjustSize();
    // Centre minus half the box: a main window centred at (500, 400) and a box of 420 x 120 give
    // (500 - 209, 400 - 59) = (291, 341).
    if (mainWindow_ != nullptr)
        move(mainWindow_->geometry().center() - rect().center());
    show();
    QCoreApplication::processEvents();
}

TransferProgressBox::~TransferProgressBox()
{
    // A window destroyed in the meantime has left a null pointer here and is passed over.
    for (const QPointer<QWidget>& window : disabled_)
        if (window) {
            window->removeEventFilter(this);
            window->setEnabled(true);
        }
}

void TransferProgressBox::requestCancel()
{
    cancelled_ = true;
    cancel_->setEnabled(false);
    phase_->setText(QStringLiteral("Cancelling..."));
}

void TransferProgressBox::disableOtherWindows()
{
    // Disabled rather than blocked by a modal box: a disabled main window can
    // still be closed, which cancels the transfer.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // A window that was disabled before is not recorded, so the destructor does not enable it.
        if (window == this || !window->isVisible() || !window->isEnabled())
            continue;
        window->setEnabled(false);
        window->installEventFilter(this);
        disabled_.emplace_back(window);
    }
    // Disabling the main window disabled this box too, its child.
    setEnabled(true);
}

bool TransferProgressBox::eventFilter(QObject* watched, QEvent* event)
{
    // No other window goes while the transfer runs, but the main window.
    if (event->type() == QEvent::Close && watched != mainWindow_) {
        event->ignore();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TransferProgressBox::reject()
{
    // Escape: the box stays until the transfer ends; Cancel is the way out.
}

void TransferProgressBox::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void TransferProgressBox::update(const ui::TransferStatus& status)
{
    if (!cancelled_)
        phase_->setText(toQt(status.phase));
    const QString file = toQt(status.fileName);
    if (file != lastFile_) {
        lastFile_ = file;
        // A new file name starts a new measurement, so the previous file does not count towards
        // its speed.
        rate_ = ui::TransferRate();
    }
    file_->setText(toQt(ui::describeTransfer(status, rate_.bytesPerSecond(status.bytesDone))));
    if (status.totalBytes && *status.totalBytes > 0 && !status.fileName.empty()) {
        // Multiplied first because whole-number division would drop the fraction: 512 of 2048
        // bytes is 51200 / 2048 = 25. More bytes than announced stay at 100.
        bar_->setValue(static_cast<int>(std::min<std::int64_t>(status.bytesDone * 100 / *status.totalBytes, 100)));
        bar_->show();
    } else {
        bar_->hide();
    }
    fitText();
    QCoreApplication::processEvents();
}

void TransferProgressBox::fitText()
{
    const int wanted = sizeHint().width();
    if (wanted > width())
        resize(wanted, height());
}

QString TransferProgressBox::phaseText() const
{
    return phase_->text();
}

QString TransferProgressBox::fileText() const
{
    return file_->text();
}

} // namespace qvn::gui
