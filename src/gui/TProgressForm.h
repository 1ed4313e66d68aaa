#pragma once

#include <QDialog>
#include <memory>

#include "ui/ProgressDialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace qvn::gui {

// The archive component's progress dialog, built in code: the current file's
// name, a progress bar and a Cancel button (the default button, so Enter
// presses it) in a client area of 300 x 100, staying on top, centred on the
// main window or else on the work area. Cancel asks the run to stop; the
// close box only hides the dialog while the run goes on; Escape does
// nothing.
class TProgressForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 300;
    static constexpr int ClientHeight = 100;

    // CreateNew: built hidden; onCancel runs when Cancel is pressed.
    TProgressForm(const QString& caption, QWidget* mainWindow, ui::ProgressDialog::CancelListener onCancel);

    void CancelClick();
    void SetProgressMax(int maximum);
    void SetProgressPosition(int position);
    void ShowFileName(const QString& name);

    QLabel* FileLabel;
    QPushButton* CancelButton;
    QProgressBar* ProgressBar;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeOver(QWidget* mainWindow);

    ui::ProgressDialog::CancelListener onCancel_;
};

// The progress dialog of the UI services over a TProgressForm.
class QtProgressDialog : public ui::ProgressDialog {
public:
    QtProgressDialog(const QString& caption, QWidget* mainWindow, CancelListener onCancel);

    void show() override;
    void hide() override;
    void showFileName(const std::string& name) override;
    void setProgressMax(int maximum) override;
    void setProgressPosition(int position) override;

    TProgressForm& form() { return *form_; }

private:
    std::unique_ptr<TProgressForm> form_;
};

} // namespace qvn::gui
