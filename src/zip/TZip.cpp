/*
 * Sets up and tears down the archive component and answers questions about its run: while running_
 * is set they go to that run, otherwise to the stored last report or to nothing.
 */
#include "zip/TZip.h"

#include "zip/EngineRun.h"
#include "zip/Engines.h"
#include "zip/Messages.h"
#include "zip/PathUtils.h"
#include "zip/ZipException.h"

namespace qvn::zip {

TZip::TZip(ui::UiServices& ui) : TZip(ui, loadedEngines()) {}

TZip::TZip(ui::UiServices& ui, Engines& engines) : TempDir(GetTempDirectory()), ui_(ui), engines_(engines) {}

TZip::~TZip()
{
    engines_.UnloadDlls();
}

void TZip::SetPassword(const std::string& password)
{
    // The limit counts bytes, so a password with multi-byte characters reaches it sooner.
    if (password.size() > MaxPasswordLength)
        throw ZipException(msg::PasswordTooLong);
    Password_ = password;
}

const RunReport& TZip::LastRun() const
{
    return running_ != nullptr ? running_->report() : lastRun_;
}

ui::ProgressDialog* TZip::ProgressForm() const
{
    return running_ != nullptr ? running_->progressForm() : nullptr;
}

void TZip::RequestCancel()
{
    if (running_ != nullptr)
        running_->requestCancel();
}

void TZip::raiseContentsChanged()
{
    if (OnContentsChanged)
        OnContentsChanged(*this);
}

} // namespace qvn::zip
