#pragma once

#include <iosfwd>
#include <string>

#include "ui/ProgressDialog.h"
#include "ui/TerminalLine.h"

namespace qvn::ui {

// The progress dialog of the terminal: one line on a terminal stream,
// rewritten in place ("name  42%"), ended when the dialog hides or goes.
// There is no button: Cancel is never pressed.
class TerminalProgress : public ProgressDialog {
public:
    explicit TerminalProgress(std::ostream& out);
    ~TerminalProgress() override;

    void show() override;
    void hide() override;
    void showFileName(const std::string& name) override;
    void setProgressMax(int maximum) override;
    void setProgressPosition(int position) override;

private:
    void draw();
    void endLine();

    TerminalLine line_;
    std::string name_;
    int maximum_ = 100;
    int position_ = 0;
    bool visible_ = false;
};

} // namespace qvn::ui
