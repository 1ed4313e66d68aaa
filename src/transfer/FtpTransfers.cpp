/*
 * Sends one file to an FTP server or fetches the listed ones, and keeps a report and a log of how
 * that ended. Each transfer first builds a Run, which resets report_ and opens the progress box;
 * its guard() notes a failure, and its destructor disconnects and logs the end. Sending goes
 * through upload() to AtomicUpload; fetching goes through download() and fetchEveryFile() to
 * fetchOne() for each name. While the client waits it calls onWait(), from where a cancel leaves
 * as an exception. UploadFile() answers a failure with false, whereas the fetches let the
 * exception through.
 */
#include "transfer/FtpTransfers.h"

#include <cerrno>
#include <ctime>

#include "net/FtpError.h"
#include "net/NameList.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/SecretMask.h"
#include "transfer/AtomicUpload.h"
#include "transfer/ClearLocalFolder.h"
#include "transfer/KeptBatch.h"
#include "transfer/LocalFiles.h"

namespace qvn::transfer {

namespace {

constexpr const char* VendorIncomingFolder = "qvn";
constexpr const char* VendorOutgoingFolder = "qvn/for_download";
// Ends in a separator because fetchOne() joins folder and file name by plain concatenation.
constexpr const char* LocalDownloadFolder = "c:\\qvn\\for_download\\";

// The name a local file is stored under: the text after its last "\", "/"
// or ":", so that no folder part ever reaches the server.
std::string plainFileName(const std::string& pathText)
{
    // Both c:\out\a.txt and c:a.txt give a.txt; a path that ends in a separator gives an empty
    // name.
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
    // ENOENT with the folder still there concerns one file only, so the fetching can go on.
    return code == ENOSPC || code == EROFS ||
           (code == ENOENT && !platform::directoryExists(localFolder));
}

} // namespace

// One operation: the progress box while it runs, its lines in the log, and
// the client disconnected at its end on every path.
class FtpTransfers::Run {
public:
    // masked_ is initialised before this body runs and destroyed after the destructor's body, so
    // it covers the first and the last log line of the run.
    Run(FtpTransfers& owner, const std::string& command, const std::string& host, const std::string& user,
        const std::string& password, bool fetch)
        : owner_(owner), fetch_(fetch), masked_(password)
    {
        owner_.report_ = {};
        owner_.phase_.clear();
        owner_.log_.beginRun(command + " " + host + ":" + std::to_string(owner_.options_.port));
        owner_.log_.write("begin, user " + quotedName(user));
        owner_.progress_ = owner_.ui_.beginTransferProgress();
    }
    // UploadFile() has put its final wording into report_.failure by now, because its Run stands
    // outside the try block. A failure is appended to the outcome, while the note of an unverified
    // upload replaces it.
    ~Run()
    {
        owner_.FTPClient.disconnect();
        owner_.progress_.reset();
        const TransferReport& report = owner_.report_;
        std::string outcome = fetch_ ? report.summary() : (report.failure.empty() ? "sent" : "not sent");
        if (!report.failure.empty())
            outcome += ": " + report.failure;
        else if (!report.unverified.empty())
            outcome = report.unverified;
        owner_.log_.write("end: " + outcome);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Runs the operation's body; an error that leaves it is its failure.
    template <typename Body>
    auto guard(Body body)
    {
        // Passes the body's result through, and raises the same exception again once the report
        // has it, so callers still see its type.
        try {
            return body();
        } catch (const TransferCancelled& cancel) {
            owner_.report_.cancelled = true;
            owner_.report_.failure = platform::maskSecrets(cancel.what());
            throw;
        } catch (const std::exception& error) {
            owner_.report_.failure = platform::maskSecrets(error.what());
            throw;
        }
    }

private:
    FtpTransfers& owner_;
    bool fetch_;
    // A server may repeat the password in a reply: it is masked in the
    // messages, the report and the log.
    platform::MaskedSecret masked_;
};

// Members are built in the order of their declaration, whatever this list says, so options_ has to
// be declared before log_ and FTPClient, which read it. The callback holds this object's address,
// so the object must stay where it is while the client can call it.
FtpTransfers::FtpTransfers(ui::UiServices& ui, FtpConnectionOptions options, ListingHandler listed)
    : ui_(ui), options_(std::move(options)), listed_(std::move(listed)), log_(options_.logPath),
      FTPClient([this](const net::WaitStatus& status) { onWait(status); }, options_.timeouts)
{
}

// Without a progress box there is nothing to show and no cancel to ask for. The client's own stage
// text wins over phase_, which during a fetch reads like file 2 of 5.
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
    Run run(*this, "send", host, user, password, false);
    try {
        run.guard([&] { upload(host, user, password, localFileName); });
        return true;
    } catch (...) {
        // The box and standard error name the file that was not sent.
        report_.failure = quotedName(localFileName) + " was not sent: " + report_.failure;
        return false;
    }
}

void FtpTransfers::upload(const std::string& host, const std::string& user, const std::string& password,
                          const std::string& localFileName)
{
    // Opened before connecting, so a file that cannot be opened fails without reaching the server.
    // The identity taken here is what send() holds the file to.
    platform::File file = platform::File::open(localFileName, platform::Access::Read, platform::Share::Exclusive);
    const platform::FileIdentity opened = file.identity();
    const std::string remoteName = plainFileName(localFileName);
    if (!net::isSafeLocalName(remoteName))
        throw Error(quotedName(localFileName) + " names no file.", 0, localFileName);
    FTPClient.setTransferType(net::TransferType::Binary);
    connect(host, user, password);
    FTPClient.changeDir(VendorIncomingFolder);
    // A new connection has to enter the folder again, since the temporary's name is relative to it
    // and the cleanup would otherwise look elsewhere.
    AtomicUpload upload(FTPClient, log_, [&] {
        connect(host, user, password);
        FTPClient.changeDir(VendorIncomingFolder);
    });
    UploadResult result;
    try {
        result = upload.send(file, opened, remoteName);
    } catch (const std::exception& error) {
        // With nothing left behind the error goes on unchanged. Otherwise the two texts are
        // joined: a reason that ends in a full stop gets a space, another gets a full stop and a
        // space.
        if (upload.leftOnServer().empty())
            throw;
        // What stays on the server is part of the reason.
        std::string reason = error.what();
        throw Error(reason + (reason.empty() || reason.back() == '.' ? " " : ". ") + upload.leftOnServer(), 0,
                    remoteName);
    }
    file.close();
    if (!result.check.verified())
        report_.unverified = "sent, not verified: the server tells no size";
}

bool FtpTransfers::DownloadAll(const std::string& host, const std::string& user, const std::string& password)
{
    Run run(*this, "fetch", host, user, password, true);
    return run.guard([&] {
        if (!platform::directoryExists(LocalDownloadFolder))
            platform::createDir(LocalDownloadFolder); // one level; a refusal shows at the first file
        return download(host, user, password, VendorOutgoingFolder, LocalDownloadFolder);
    });
}

// localFolder must end in a separator, as fetchOne() appends the name directly. Unlike
// DownloadAll(), this does not create the folder.
bool FtpTransfers::DownloadFolder(const std::string& host, const std::string& user, const std::string& password,
                                  const std::string& remoteFolder, const std::string& localFolder)
{
    Run run(*this, "fetch", host, user, password, true);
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
    // Listed before the earlier content is moved away, so a listing that fails leaves the local
    // folder as it was.
    const std::vector<std::string> names = FTPClient.listNames("*.*");
    if (listed_)
        listed_(names);
    report_.listed = names.size();
    // Starts with all the names and loses the first just before each try, so whatever ends the
    // loop, the names not reached remain.
    report_.notTried = names;
    report_.keptBatch = moveToKeptBatch(localFolder, std::time(nullptr));
    if (report_.keptBatch)
        log_.write("the earlier content of " + quotedName(localFolder) + " kept in " + quotedName(*report_.keptBatch));
    for (std::size_t i = 0; i < names.size() && FTPClient.connected(); ++i) {
        phase_ = "file " + std::to_string(i + 1) + " of " + std::to_string(names.size());
        report_.notTried.erase(report_.notTried.begin());
        fetchOne(localFolder, names[i]);
    }
    // fetchOne() returns after an FTP error, so a lost connection shows here. With three names and
    // a loss during the second, one remains and the error says 1 of 3; a loss during the last
    // leaves none and raises nothing here.
    if (!report_.notTried.empty()) {
        for (const std::string& name : report_.notTried)
            log_.write("RETR " + quotedName(name) + ": not tried: the connection was lost");
        throw net::FtpConnectionError("The connection to the server was lost; " +
                                      std::to_string(report_.notTried.size()) + " of " + std::to_string(names.size()) +
                                      " files were not tried.");
    }
    // fetched counts only files whose deletion on the server was confirmed, so a run whose files
    // all stayed there gives false.
    return report_.fetched > 0;
}

// Fetches, checks, and only then deletes the server's copy, which until then is the one to fall
// back on. A return lets the loop go on to the next file; an exception ends the run.
void FtpTransfers::fetchOne(const std::string& localFolder, const std::string& name)
{
    const std::string shown = quotedName(name);
    net::RetrieveResult result;
    try {
        LocalDownloadTarget target(localFolder + name);
        result = FTPClient.retrieve(name, target);
    } catch (const net::FtpError& error) {
        failOne(name, error.what());
        return;
    } catch (const platform::FileError& error) {
        if (endsTheRun(error, localFolder)) {
            // No message box here, unlike in failOne(): this error leaves the run and reaches the
            // caller.
            report_.failed.push_back({name, platform::maskSecrets(error.what())});
            log_.write("RETR " + shown + ": failed: " + error.what());
            throw;
        }
        failOne(name, error.what());
        return;
    } catch (const TransferCancelled& cancel) {
        report_.failed.push_back({name, cancel.what()});
        log_.write("RETR " + shown + ": failed: " + cancel.what());
        throw;
    } catch (const std::exception& error) {
        report_.failed.push_back({name, platform::maskSecrets(error.what())});
        log_.write("RETR " + shown + ": failed: " + error.what());
        throw;
    }
    log_.write("RETR " + shown + ": " + std::to_string(result.bytes) + " bytes" +
               (result.resumedFrom > 0 ? " (resumed at " + std::to_string(result.resumedFrom) + ")" : "") + ", " +
               (result.check.verified() ? "checked against " + net::describe(result.check)
                                        : std::string("no size to check")));
    if (!result.check.verified()) {
        keepOnServer(name, "no size to verify",
                     "The server told no size to check " + shown + " against: it was fetched and stays on the server.");
        return;
    }
    // The local file is complete by now, so trouble below is not entered as a failed fetch. A
    // refusal means the server's copy is still there; after another FTP error it may be gone or
    // not, hence the different wording.
    try {
        FTPClient.deleteFile(name);
    } catch (const net::FtpReplyError& error) {
        keepOnServer(name, "the server refused to delete", error.what());
        return;
    } catch (const net::FtpError& error) {
        keepOnServer(name, "the deletion was not confirmed", error.what());
        return;
    } catch (const TransferCancelled&) {
        // Written out here because keepOnServer() would also show a message box, and the cancel is
        // passed on instead.
        report_.keptOnServer.push_back({name, "the deletion was not confirmed"});
        log_.write("DELE " + shown + ": not confirmed: cancelled");
        throw;
    }
    ++report_.fetched;
    log_.write("DELE " + shown + ": done");
}

void FtpTransfers::failOne(const std::string& name, const std::string& message)
{
    report_.failed.push_back({name, platform::maskSecrets(message)});
    log_.write("RETR " + quotedName(name) + ": failed: " + message);
    ui_.showMessage("FTP-Eroare\n" + message, quotedName(name) + " was not fetched; it stays on the server.");
}

void FtpTransfers::keepOnServer(const std::string& name, const std::string& reason, const std::string& message)
{
    report_.keptOnServer.push_back({name, reason});
    log_.write("DELE " + quotedName(name) + ": not done, " + reason + ": " + message);
    ui_.showMessage("FTP-Eroare\n" + message,
                    quotedName(name) + " was fetched and stays on the server too: " + reason + ".");
}

void FtpTransfers::ClearLocalFolder(const std::string& folder)
{
    // The name differs from this method's only in case: this calls the free function, not itself.
    clearLocalFolder(folder);
}

} // namespace qvn::transfer
