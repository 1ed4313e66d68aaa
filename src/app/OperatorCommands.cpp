#include "app/OperatorCommands.h"

#include <array>
#include <memory>

#include "app/Scramble.h"
#include "app/SecretText.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace qvn::app {

namespace {

constexpr const char* sendFailed = "eroare - nu s-a trimis";
constexpr const char* fetchFailed = "eroare - ";

// The vendor account's plain values, for one command only: the password is
// wiped from memory when the command ends.
struct VendorAccount {
    std::string host;
    std::string user;
    SecretText password;

    explicit VendorAccount(const settings::Settings& settings)
        : host(descrambledSetting(settings, "Connection", "FtpHost")),
          user(descrambledSetting(settings, "Connection", "FtpUser")),
          password(descrambledSetting(settings, "Connection", "FtpPassword"))
    {
    }
};

bool hasAcceptedExtension(const std::string& fileName)
{
    static const std::array<const char*, 5> accepted = {".GBK", ".DOC", ".ZIP", ".PDF", ".RAR"};
    const std::string extension = platform::upperCase(platform::extractFileExt(fileName));
    for (const char* candidate : accepted)
        if (extension == candidate)
            return true;
    return false;
}

bool challengePasses(const OperatorContext& context)
{
    return RunOperatorChallenge(context.ui, context.settings.challengeConstants(), context.drawChallenge);
}

} // namespace

bool Button1Click(const OperatorContext& context, const std::string& edit1Text, std::string& clientName)
{
    if (!challengePasses(context)) {
        context.ui.showMessage(sendFailed);
        return false;
    }
    clientName = edit1Text;
    if (clientName.empty())
        throw Error("nume_client null");
    const VendorAccount account(context.settings);
    const std::string fileName = context.ui.openFileDialog().value_or("");
    if (!hasAcceptedExtension(fileName))
        throw Error("File ext incorect accept= GBK,DOC,ZIP,PDF,RAR", 0, fileName);

    bool sent = false;
    try {
        std::unique_ptr<transfer::TransferForm> form = context.createTransferForm();
        sent = form->UploadFile(account.host, account.user, account.password.get(), fileName);
    } catch (...) {
        sent = false;
    }
    context.ui.showMessage(sent ? "fisier trimis" : sendFailed);
    return sent;
}

bool Button5Click(const OperatorContext& context)
{
    if (!challengePasses(context)) {
        context.ui.showMessage(fetchFailed);
        return false;
    }
    const VendorAccount account(context.settings);
    try {
        std::unique_ptr<transfer::TransferForm> form = context.createTransferForm();
        form->DownloadAll(account.host, account.user, account.password.get());
    } catch (...) {
        context.ui.showMessage(fetchFailed);
        return false;
    }
    context.ui.showMessage("end - in C:qvn\\for_download");
    return true;
}

} // namespace qvn::app
