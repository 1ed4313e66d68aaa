#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <vector>

#include "ui/TransferProgress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace qvn::gui {

// The transfer progress box: the phase, the file with its size and a
// percentage when the size is known, and a Cancel button, the only way to
// close it (Escape and the window's close button do nothing). While it is up
// every other window is disabled, so no second command starts inside the
// first, while every update lets the windows repaint; boxes shown meanwhile
// belong to it. Closing the main window meanwhile cancels the transfer and
// runs onMainWindowClosed.
class TransferProgressBox : public QDialog, public ui::TransferProgress {
    Q_OBJECT
public:
    TransferProgressBox(const QString& title, QWidget* mainWindow, std::function<void()> onMainWindowClosed);
    ~TransferProgressBox() override;

    void update(const ui::TransferStatus& status) override;
    bool cancelRequested() const override { return cancelled_; }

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
    std::function<void()> onMainWindowClosed_;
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
