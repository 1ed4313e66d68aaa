#include "zip/EngineRun.h"

#include <exception>
#include <utility>

#include "zip/Checked.h"
#include "zip/Format.h"
#include "zip/Messages.h"
#include "zip/TZip.h"
#include "zip/ZipException.h"

namespace qvn::zip {

namespace {

// Frees the run's progress dialog on every way out.
class ProgressDialogOfRun {
public:
    explicit ProgressDialogOfRun(TZip& zip) : zip_(zip)
    {
        zip_.ProgressForm = zip_.Ui().createProgressDialog([&zip] { zip.CancelRequested = true; });
    }
    ~ProgressDialogOfRun() { zip_.ProgressForm.reset(); }
    ProgressDialogOfRun(const ProgressDialogOfRun&) = delete;
    ProgressDialogOfRun& operator=(const ProgressDialogOfRun&) = delete;

private:
    TZip& zip_;
};

} // namespace

void informUser(TZip& zip, const std::string& text)
{
    zip.Ui().messageBox({text, {}, ui::Buttons::Ok, ui::Icon::Information, ui::Answer::Ok});
}

void unableToLoad(const char* libraryName)
{
    throw ZipException(format(msg::UnableToLoad, "\"" + std::string(libraryName) + "\"."), 0, libraryName);
}

std::int32_t runEngine(TZip& zip, bool pumpBeforeRun, const std::function<std::int32_t()>& run)
{
    zip.CallbackFailure = nullptr;
    std::int32_t result = 0;
    if (zip.ShowProgressDialog) {
        const ProgressDialogOfRun dialog(zip);
        zip.ProgressForm->show();
        if (pumpBeforeRun)
            zip.Ui().processMessages();
        result = run();
    } else {
        result = run();
    }
    return result;
}

void raiseRunFailure(TZip& zip, std::int32_t result)
{
    if (zip.CallbackFailure)
        std::rethrow_exception(std::exchange(zip.CallbackFailure, nullptr));
    if (result < 0)
        rangeCheckFailed();
}

} // namespace qvn::zip
