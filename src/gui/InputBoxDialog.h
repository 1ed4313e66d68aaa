#pragma once

#include <QDialog>

class QLineEdit;

namespace qvn::gui {

// A modal box with a prompt, a one-line edit and OK / Cancel.
class InputBoxDialog : public QDialog {
    Q_OBJECT
public:
    InputBoxDialog(const QString& caption, const QString& prompt, const QString& initialText, int maxLength,
                   bool secret, QWidget* parent);

    QString text() const;

private:
    QLineEdit* edit_;
};

} // namespace qvn::gui
