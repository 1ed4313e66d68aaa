#include "transfer/FtpTransfers.h"

#include <cerrno>
#include <ctime>

#include "net/FtpError.h"
#include "net/NameList.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "transfer/ClearLocalFolder.h"
#include "transfer/KeptBatch.h"
#include "transfer/LocalFiles.h"

namespace qvn::transfer {

namespace {

constexpr const char* VendorIncomingFolder = "qvn";
constexpr const char* VendorOutgoingFolder = "qvn/for_download";
constexpr const char* LocalDownloadFolder = "c:\\qvn\\for_download\\";

// The name a local file is stored under: the text after its last "\", "/"
// or ":", so that no folder part ever reaches the server.
std::string plainFileName(const std::string& pathText)
{
    const auto cut = pathText.find_last_of("\\/:");
    return cut == std::string::npos ? pathText : pathText.substr(cut + 1);
}

// A local error that no later file can escape either: the disk is full or
// read-only, or the download folder is missing.
bool endsTheRun(const platform::FileError& error, const std::string& localFolder)
{
    const int code = error.systemCode();
#ifdef EDQUOT // no quotas in Windows' error numbers: a full quota is ENOSPC there
    if (code == EDQUOT)
        return true;
#endif
    return code == ENOSPC || code == EROFS ||
           (code == ENOENT && !platform::directoryExists(localFolder));
}

} // namespace

// One operation: the progress box while it runs, its lines in the log, and
// the client disconnected at its end on every path.
class FtpTransfers::Run {
public:
    Run(FtpTransfers& owner, const std::string& command, const std::string& host, const std::string& user,
        bool fetch)
        : owner_(owner), fetch_(fetch)
    {
        owner_.report_ = {};
        owner_.phase_.clear();
        owner_.log_.setContext(command + " " + host + ":" + std::to_string(owner_.options_.port));
        owner_.log_.write("begin, user " + quotedName(user));
        owner_.progress_ = owner_.ui_.beginTransferProgress();
    }
    ~Run()
    {
        owner_.FTPClient.disconnect();
        owner_.progress_.reset();
        const TransferReport& report = owner_.report_;
        std::string outcome = fetch_ ? report.summary() : (report.failure.empty() ? "sent" : "not sent");
        if (!report.failure.empty())
            outcome += ": " + report.failure;
        owner_.log_.write("end: " + outcome);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Runs the operation's body; an error that leaves it is its failure.
    template <typename Body>
    auto guard(Body body)
    {
        try {
            return body();
        } catch (const TransferCancelled& cancel) {
            owner_.report_.cancelled = true;
            owner_.report_.failure = cancel.what();
            throw;
        } catch (const std::exception& error) {
            owner_.report_.failure = error.what();
            throw;
        }
    }

private:
    FtpTransfers& owner_;
    bool fetch_;
};

FtpTransfers::FtpTransfers(ui::UiServices& ui, FtpConnectionOptions options, ListingHandler listed)
    : ui_(ui), options_(std::move(options)), listed_(std::move(listed)), log_(options_.logPath),
      FTPClient([this](const net::WaitStatus& status) { onWait(status); }, options_.timeouts)
{
}

void FtpTransfers::onWait(const net::WaitStatus& status)
{
    if (!progress_)
        return;
    progress_->update({status.stage.empty() ? phase_ : std::string(status.stage), std::string(status.remoteName),
                       static_cast<std::int64_t>(status.bytesDone),
                       status.totalBytes ? std::optional<std::int64_t>(static_cast<std::int64_t>(*status.totalBytes))
                                         : std::nullopt});
    if (progress_->cancelRequested())
        throw TransferCancelled();
}

void FtpTransfers::connect(const std::string& host, const std::string& user, const std::string& password)
{
    FTPClient.connect(net::FtpServer{host, options_.port, user, options_.tls}, password);
}

bool FtpTransfers::UploadFile(const std::string& host, const std::string& user, const std::string& password,
                              const std::string& localFileName)
{
    Run run(*this, "send", host, user, false);
    try {
        run.guard([&] {
            platform::File file =
                platform::File::open(localFileName, platform::Access::Read, platform::Share::Exclusive);
            const std::string remoteName = plainFileName(localFileName);
            if (!net::isSafeLocalName(remoteName))
                throw Error(quotedName(localFileName) + " names no file.", 0, localFileName);
            FTPClient.setTransferType(net::TransferType::Binary);
            connect(host, user, password);
            FTPClient.changeDir(VendorIncomingFolder);
            upload(file, remoteName);
            file.close();
        });
        return true;
    } catch (...) {
        return false;
    }
}

void FtpTransfers::upload(platform::File& file, const std::string& remoteName)
{
    const std::string shown = quotedName(remoteName);
    FileSource source(file);
    std::uint64_t sent = 0;
    try {
        sent = FTPClient.store(source, remoteName);
    } catch (const std::exception& error) {
        log_.write("STOR " + shown + ": failed: " + error.what());
        if (source.started())
            removePartialUpload(remoteName);
        throw;
    }
    const std::optional<net::RemoteSize> held = FTPClient.remoteSize(remoteName);
    if (held && held->bytes != sent) {
        const std::string reason = "The server holds " + std::to_string(held->bytes) + " bytes of " + shown +
                                   ", but " + std::to_string(sent) + " were sent.";
        log_.write("STOR " + shown + ": failed: " + reason);
        removePartialUpload(remoteName);
        throw net::FtpError(reason, 0, remoteName);
    }
    log_.write("STOR " + shown + ": " + std::to_string(sent) + " bytes, " +
               (held ? std::string("checked against ") + net::describe(held->source)
                     : std::string("the server told no size")));
}

void FtpTransfers::removePartialUpload(const std::string& remoteName) noexcept
{
    try {
        if (!FTPClient.connected())
            return;
        FTPClient.deleteFile(remoteName);
        log_.write("DELE " + quotedName(remoteName) + ": the partial file removed");
    } catch (const std::exception& error) {
        log_.write("DELE " + quotedName(remoteName) + ": the partial file stays: " + error.what());
    }
}

bool FtpTransfers::DownloadAll(const std::string& host, const std::string& user, const std::string& password)
{
    Run run(*this, "fetch", host, user, true);
    return run.guard([&] {
        if (!platform::directoryExists(LocalDownloadFolder))
            platform::createDir(LocalDownloadFolder); // one level; a refusal shows at the first file
        return download(host, user, password, VendorOutgoingFolder, LocalDownloadFolder);
    });
}

bool FtpTransfers::DownloadFolder(const std::string& host, const std::string& user, const std::string& password,
                                  const std::string& remoteFolder, const std::string& localFolder)
{
    Run run(*this, "fetch", host, user, true);
    return run.guard([&] { return download(host, user, password, remoteFolder, localFolder); });
}

bool FtpTransfers::download(const std::string& host, const std::string& user, const std::string& password,
                            const std::string& remoteFolder, const std::string& localFolder)
{
    // Binary type always: a file fetched in ASCII type comes with its line
    // ends rewritten and cannot be checked against its size.
    FTPClient.setTransferType(net::TransferType::Binary);
    connect(host, user, password);
    if (!FTPClient.connected())
        return false;
    FTPClient.changeDir(remoteFolder);
    return fetchEveryFile(localFolder);
}

bool FtpTransfers::fetchEveryFile(const std::string& localFolder)
{
    phase_ = "Listing";
    const std::vector<std::string> names = FTPClient.listNames("*.*");
    if (listed_)
        listed_(names);
    report_.listed = names.size();
    report_.keptBatch = moveToKeptBatch(localFolder, std::time(nullptr));
    if (report_.keptBatch)
        log_.write("the earlier content of " + quotedName(localFolder) + " kept in " + quotedName(*report_.keptBatch));
    for (std::size_t i = 0; i < names.size() && FTPClient.connected(); ++i) {
        phase_ = "file " + std::to_string(i + 1) + " of " + std::to_string(names.size());
        fetchOne(localFolder, names[i]);
    }
    if (report_.notTried() > 0)
        throw net::FtpConnectionError("The connection to the server was lost; " + std::to_string(report_.notTried()) +
                                      " of " + std::to_string(names.size()) + " files were not tried.");
    return report_.fetched > 0;
}

void FtpTransfers::fetchOne(const std::string& localFolder, const std::string& name)
{
    const std::string shown = quotedName(name);
    net::RetrieveResult result;
    try {
        LocalDownloadTarget target(localFolder + name);
        result = FTPClient.retrieve(name, target);
    } catch (const net::FtpError& error) {
        ++report_.failed;
        log_.write("RETR " + shown + ": failed: " + error.what());
        ui_.showMessage(std::string("FTP-Eroare\n") + error.what());
        return;
    } catch (const platform::FileError& error) {
        ++report_.failed;
        log_.write("RETR " + shown + ": failed: " + error.what());
        if (endsTheRun(error, localFolder))
            throw;
        ui_.showMessage(std::string("FTP-Eroare\n") + error.what());
        return;
    } catch (const std::exception& error) {
        ++report_.failed;
        log_.write("RETR " + shown + ": failed: " + error.what());
        throw;
    }
    log_.write("RETR " + shown + ": " + std::to_string(result.bytes) + " bytes, " +
               (result.verifiedBy == net::SizeSource::None
                    ? std::string("no size to check")
                    : std::string("checked against ") + net::describe(result.verifiedBy)));
    if (result.verifiedBy == net::SizeSource::None) {
        keepOnServer(name, "no size to verify",
                     "The server told no size to check " + shown + " against: it was fetched and stays on the server.");
        return;
    }
    try {
        FTPClient.deleteFile(name);
    } catch (const net::FtpReplyError& error) {
        keepOnServer(name, "the server refused to delete", error.what());
        return;
    } catch (const net::FtpError& error) {
        keepOnServer(name, "the deletion was not confirmed", error.what());
        return;
    } catch (const TransferCancelled&) {
        report_.keptOnServer.push_back("the deletion was not confirmed");
        log_.write("DELE " + shown + ": not confirmed: cancelled");
        throw;
    }
    ++report_.fetched;
    log_.write("DELE " + shown + ": done");
}

void FtpTransfers::keepOnServer(const std::string& name, const std::string& reason, const std::string& message)
{
    report_.keptOnServer.push_back(reason);
    log_.write("DELE " + quotedName(name) + ": not done, " + reason + ": " + message);
    ui_.showMessage("FTP-Eroare\n" + message);
}

void FtpTransfers::ClearLocalFolder(const std::string& folder)
{
    clearLocalFolder(folder);
}

} // namespace qvn::transfer
