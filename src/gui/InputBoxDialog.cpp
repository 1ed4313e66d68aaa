/*
 * Builds the whole box in the constructor; text() gives the edit's content after Cancel too, so
 * the caller has to check the result of exec() first.
 */
#include "gui/InputBoxDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/CaptionWidth.h"

namespace qvn::gui {

InputBoxDialog::InputBoxDialog(const QString& caption, const QString& prompt, const QString& initialText,
                               int maxLength, bool secret, QWidget* parent)
    : QDialog(parent), edit_(new QLineEdit(initialText, this))
{
    setWindowTitle(caption);
    // Zero or less keeps the edit's own limit; a longer initial text is cut.
    if (maxLength > 0)
        edit_->setMaxLength(maxLength);
    if (secret)
        edit_->setEchoMode(QLineEdit::Password);
    edit_->selectAll();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(prompt, this));
    layout->addWidget(edit_);
    layout->addWidget(buttons);
    // A caption needing 250 pixels gives 320, one needing 400 gives 400.
    setMinimumWidth(std::max(320, captionWidth(caption)));
}

QString InputBoxDialog::text() const
{
    return edit_->text();
}

} // namespace qvn::gui
