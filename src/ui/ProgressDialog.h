#pragma once

#include <functional>
#include <string>

namespace qvn::ui {

// The archive component's progress dialog: a file name, a progress bar and a
// Cancel button, shown without being modal while an engine works. Created
// hidden; freed when the run ends.
class ProgressDialog {
public:
    // Runs when the user presses Cancel, after which the dialog hides itself.
    using CancelListener = std::function<void()>;

    virtual ~ProgressDialog() = default;
    ProgressDialog() = default;
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void showFileName(const std::string& name) = 0;
    virtual void setProgressMax(int maximum) = 0;
    virtual void setProgressPosition(int position) = 0;
};

} // namespace qvn::ui
