/*
 * Runs the operator's send and fetch commands from the challenge to the closing message box. Both
 * start with the challenge, then descramble the account, build the FTP operations from the
 * settings and only then transfer. Errors raised before the transfer's try block pass to the
 * caller; exceptions inside it become a message and an outcome. The details shown come mostly from
 * the report that the FTP object keeps of its last run.
 */
#include "app/OperatorCommands.h"

#include <array>

#include "app/FtpConnection.h"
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
        : host(descrambled(settings.scramble, settings.connection.host)),
          user(descrambled(settings.scramble, settings.connection.user)),
          password(descrambled(settings.scramble, settings.connection.password))
    {
    }
};

// The extension is upper-cased before the comparison, so "report.pdf" gives ".PDF" and passes. An
// empty name, as left when the dialog returns no file, matches nothing and is refused.
bool hasAcceptedExtension(const std::string& fileName)
{
    static const std::array<const char*, 5> accepted = {".GBK", ".DOC", ".ZIP", ".PDF", ".RAR"};
    const std::string extension = platform::upperCase(platform::extractFileExt(fileName));
    for (const char* candidate : accepted)
        if (extension == candidate)
            return true;
    return false;
}

// The run's summary, and where the folder's earlier content went; empty when
// the run never got as far as a listing.
std::string describe(const transfer::TransferReport& report)
{
    // A run that listed nothing still gets a text when an earlier batch was kept, because the
    // folder's content has moved all the same.
    if (report.listed == 0 && !report.keptBatch)
        return {};
    std::string text = report.summary();
    if (report.keptBatch)
        text += "\nThe earlier content of the download folder is in " + *report.keptBatch + ".";
    return text;
}

// The FTP operations for one command, made before the transfer so that a
// malformed connection setting is named before any connection.
transfer::FtpTransfers ftpTransfers(const OperatorContext& context)
{
    return transfer::FtpTransfers(context.ui, ftpConnectionOptions(context.settings.connection), context.listed);
}

bool challengePasses(const OperatorContext& context)
{
    return RunOperatorChallenge(context.ui, *context.settings.challenge, context.drawChallenge);
}

} // namespace

CommandOutcome sendFileToVendor(const OperatorContext& context, const std::string& edit1Text, std::string& clientName)
{
    if (!challengePasses(context)) {
        context.ui.showMessage(sendFailed);
        // The default outcome is neither succeeded nor cancelled, so a failed challenge looks like
        // a plain failure to the caller.
        return {};
    }
    // clientName refers to the caller's variable, so it takes the new text even when the check
    // below or a later step raises.
    clientName = edit1Text;
    if (clientName.empty())
        throw Error("nume_client null");
    // Built before the dialog opens, so an error in the account settings comes before the operator
    // picks a file.
    const VendorAccount account(context.settings);
    const std::string fileName = context.ui.openFileDialog().value_or("");
    if (!hasAcceptedExtension(fileName))
        throw Error("File ext incorect accept= GBK,DOC,ZIP,PDF,RAR", 0, fileName);

    transfer::FtpTransfers ftp = ftpTransfers(context);
    CommandOutcome outcome;
    std::string reason;
    try {
        outcome.succeeded = ftp.UploadFile(account.host, account.user, account.password.get(), fileName);
        // One text serves both results: the note on a stored file or the cause of a failed upload.
        // A stored file with an empty note sets only succeeded; with a note it sets unverified as
        // well.
        reason = outcome.succeeded ? ftp.lastReport().unverified : ftp.lastReport().failure;
        outcome.cancelled = ftp.lastReport().cancelled;
        outcome.unverified = outcome.succeeded && !reason.empty();
    } catch (const std::exception& error) {
        outcome.succeeded = false;
        reason = error.what();
    }
    context.ui.showMessage(outcome.succeeded ? "fisier trimis" : sendFailed, reason);
    return outcome;
}

CommandOutcome fetchVendorFiles(const OperatorContext& context)
{
    if (!challengePasses(context)) {
        context.ui.showMessage(fetchFailed);
        return {};
    }
    const VendorAccount account(context.settings);
    transfer::FtpTransfers ftp = ftpTransfers(context);
    try {
        ftp.DownloadAll(account.host, account.user, account.password.get());
    } catch (const std::exception& error) {
        // A run can raise after some files have arrived, so the report is read here too; its text
        // goes on a new line under the error, or is left out when empty.
        const transfer::TransferReport& report = ftp.lastReport();
        const std::string summary = describe(report);
        context.ui.showMessage(fetchFailed, std::string(error.what()) + (summary.empty() ? "" : "\n" + summary));
        return {false, report.cancelled, report.summary()};
    }
    const transfer::TransferReport& report = ftp.lastReport();
    context.ui.showMessage("end - in C:qvn\\for_download", describe(report));
    // Ending without an exception is not yet success: complete() decides. The returned summary
    // lacks the line about the kept batch, which only the message box shows.
    return {report.complete(), false, report.summary()};
}

} // namespace qvn::app
