#include "gui/TransferProgressBox.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "gui/QtText.h"

namespace qvn::gui {

TransferProgressBox::TransferProgressBox(const QString& title, QWidget* parent)
    : dialog_(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), label_(new QLabel(&dialog_))
{
    dialog_.setWindowTitle(title);
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setMinimumWidth(360);
    auto* layout = new QVBoxLayout(&dialog_);
    layout->addWidget(label_);
    label_->setText(QStringLiteral("..."));
    dialog_.show();
    QCoreApplication::processEvents();
}

void TransferProgressBox::update(const std::string& fileName, std::int64_t bytesDone)
{
    label_->setText(toQt(ui::describeTransfer(fileName, bytesDone, rate_.bytesPerSecond(bytesDone))));
    QCoreApplication::processEvents();
}

} // namespace qvn::gui
