#include "gui/TProgressForm.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include "gui/CenterOnWorkArea.h"
#include "gui/FramePlacement.h"
#include "gui/QtText.h"
#include "zip/Messages.h"

namespace qvn::gui {

namespace {

constexpr int ControlWidth = 280;
constexpr int DefaultButtonWidth = 75;

// Left of a control of the given width centred in the client area.
int centredLeft(int width)
{
    return (TProgressForm::ClientWidth - width) / 2;
}

} // namespace

TProgressForm::TProgressForm(const QString& caption, QWidget* mainWindow,
                             ui::ProgressDialog::CancelListener onCancel)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint),
      FileLabel(new QLabel(this)),
      CancelButton(new QPushButton(this)),
      ProgressBar(new QProgressBar(this)),
      onCancel_(std::move(onCancel))
{
    setWindowTitle(caption);
    // A dialog still open must not keep the program alive once the main
    // window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(ClientWidth, ClientHeight);
    placeByFrame(this, [this, main = QPointer<QWidget>(mainWindow)] { placeOver(main); });

    FileLabel->setText(QString::fromLatin1(zip::msg::ProgressWait));
    FileLabel->setGeometry(centredLeft(ControlWidth), 15, ControlWidth, FileLabel->sizeHint().height());

    ProgressBar->setGeometry(centredLeft(ControlWidth), 35, ControlWidth, ProgressBar->sizeHint().height());

    CancelButton->setText(QString::fromLatin1(zip::msg::ProgressCancel));
    CancelButton->setDefault(true);
    CancelButton->setGeometry(centredLeft(DefaultButtonWidth), 60, DefaultButtonWidth,
                              CancelButton->sizeHint().height());
    connect(CancelButton, &QPushButton::clicked, this, &TProgressForm::CancelClick);
}

void TProgressForm::placeOver(QWidget* mainWindow)
{
    if (mainWindow == nullptr) {
        CenterOnWorkArea(this);
        return;
    }
    const QRect main = mainWindow->frameGeometry();
    const QSize outer = size().grownBy(frameMargins(this));
    setOuterGeometry(this, {QPoint(main.left() + (main.width() - outer.width()) / 2,
                                   main.top() + (main.height() - outer.height()) / 2),
                            outer});
}

void TProgressForm::CancelClick()
{
    if (onCancel_)
        onCancel_();
    hide();
}

void TProgressForm::SetProgressMax(int maximum)
{
    ProgressBar->setMaximum(maximum);
}

void TProgressForm::SetProgressPosition(int position)
{
    ProgressBar->setValue(position);
}

void TProgressForm::ShowFileName(const QString& name)
{
    // The label keeps its width: a long name is cut off at its right edge.
    FileLabel->setText(name);
    FileLabel->move(centredLeft(FileLabel->width()), FileLabel->y());
}

void TProgressForm::closeEvent(QCloseEvent* event)
{
    // The close box hides the dialog and nothing else: the run goes on, and
    // the command gate keeps every command button disabled until it ends.
    event->accept();
}

void TProgressForm::keyPressEvent(QKeyEvent* event)
{
    // Escape does nothing either; Enter still reaches the default button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QtProgressDialog::QtProgressDialog(const QString& caption, QWidget* mainWindow, CancelListener onCancel)
    : form_(std::make_unique<TProgressForm>(caption, mainWindow, std::move(onCancel)))
{
}

void QtProgressDialog::show()
{
    form_->show();
}

void QtProgressDialog::hide()
{
    form_->hide();
}

void QtProgressDialog::showFileName(const std::string& name)
{
    form_->ShowFileName(toQt(name));
}

void QtProgressDialog::setProgressMax(int maximum)
{
    form_->SetProgressMax(maximum);
}

void QtProgressDialog::setProgressPosition(int position)
{
    form_->SetProgressPosition(position);
}

} // namespace qvn::gui
