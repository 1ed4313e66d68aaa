#pragma once

#include <QDialog>
#include <QPointer>
#include <vector>

#include "ui/TransferProgress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace qvn::gui {

// The transfer progress box: the phase, the file with its size and a
// percentage when the size is known, and a Cancel button, the only way to
// close it (Escape and the window's close button do nothing). It belongs to
// the main window, so it stays above it. While it is up every other window is
// disabled, so no second command starts inside the first, while every update
// lets the windows repaint; boxes shown meanwhile belong to it. The main
// window can still be closed (the UI services then cancel the transfer).
class TransferProgressBox : public QDialog, public ui::TransferProgress {
    Q_OBJECT
public:
    TransferProgressBox(const QString& title, QWidget* mainWindow);
    ~TransferProgressBox() override;

    void update(const ui::TransferStatus& status) override;
    bool cancelRequested() const override { return cancelled_; }
    // What the Cancel button does.
    void requestCancel();

    QPushButton* cancelButton() const { return cancel_; }
    QString phaseText() const;
    QString fileText() const;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void disableOtherWindows();
    void fitText();

    QWidget* mainWindow_;
    QLabel* phase_;
    QLabel* file_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    ui::TransferRate rate_;
    QString lastFile_;
    bool cancelled_ = false;
    std::vector<QPointer<QWidget>> disabled_;
};

} // namespace qvn::gui
