/*
 * Carries out the transfer form's commands on fixed paths, taking only the hosts and the account
 * from the settings. The folder download runs on the caller's FTP object, while each web fetch
 * holds the whole reply in memory before writing it.
 */
#include "app/TransferFormCommands.h"

#include "app/Scramble.h"
#include "app/SecretText.h"
#include "http/HttpClient.h"
#include "platform/WholeFile.h"

namespace qvn::app::transfer_form {

namespace {

constexpr const char* secondAccountRemoteFolder = "tarn";
// Names the same folder as purgedFolder; change both together, or the purge clears a different
// folder from the one the download fills.
constexpr const char* secondAccountLocalFolder = "c:\\w9\\";
constexpr const char* purgedFolder = "c:\\w9";
constexpr const char* versionPath = "/qzver.txt";
constexpr const char* versionCopy = "D:\\tmp\\qzver.txt";
constexpr const char* taxArchivePath = "/static/10/Anaf/TVA_incasare/20140929.zip";
constexpr const char* taxArchiveCopy = "D:\\tmp\\qzver.zip";

} // namespace

void downloadSecondAccount(const settings::Setting<settings::ScrambleConstants>& scramble,
                           const settings::SecondAccountSection& account, transfer::FtpTransfers& ftp)
{
    const std::string& host = *account.host;
    const std::string& user = *account.user;
    const SecretText password(descrambled(scramble, account.password));
    ftp.DownloadFolder(host, user, password.get(), secondAccountRemoteFolder, secondAccountLocalFolder);
}

void purgeSecondAccountFolder()
{
    transfer::FtpTransfers::ClearLocalFolder(purgedFolder);
}

void fetchVersionFile(const settings::WebSection& web, FetchedTextView& view)
{
    const std::string fetched = http::httpGet(*web.vendorHost, versionPath);
    // Shown before saving, so the text is visible even if the write fails.
    view.showFetchedText(fetched);
    platform::writeFileWhole(versionCopy, fetched);
}

void fetchTaxAuthorityArchive(const settings::WebSection& web)
{
    // The fetch is an argument and so runs first: if it raises, the existing copy stays untouched.
    platform::writeFileWhole(taxArchiveCopy, http::httpGet(*web.taxAuthorityHost, taxArchivePath));
}

} // namespace qvn::app::transfer_form
