#pragma once

#include <QDialog>

#include "ui/TransferProgress.h"

class QLabel;

namespace qvn::gui {

// The transfer progress box: application-modal, so the user cannot start
// anything else, while every update lets the windows repaint.
class TransferProgressBox : public ui::TransferProgress {
public:
    TransferProgressBox(const QString& title, QWidget* parent);
    void update(const std::string& fileName, std::int64_t bytesDone) override;

private:
    QDialog dialog_;
    QLabel* label_;
    ui::TransferRate rate_;
};

} // namespace qvn::gui
