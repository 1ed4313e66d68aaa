#include "transfer/FtpTransfers.h"

#include "net/FtpError.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "transfer/ClearLocalFolder.h"
#include "transfer/LocalFiles.h"

namespace qvn::transfer {

namespace {

constexpr const char* VendorIncomingFolder = "qvn";
constexpr const char* VendorOutgoingFolder = "qvn/for_download";
constexpr const char* LocalDownloadFolder = "c:\\qvn\\for_download\\";

// The transfer progress box, shown for the length of one operation.
class ProgressScope {
public:
    ProgressScope(ui::UiServices& ui, std::unique_ptr<ui::TransferProgress>& slot) : slot_(slot)
    {
        slot_ = ui.beginTransferProgress();
    }
    ~ProgressScope() { slot_.reset(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    std::unique_ptr<ui::TransferProgress>& slot_;
};

} // namespace

FtpTransfers::FtpTransfers(ui::UiServices& ui, FtpConnectionOptions options, ListingHandler listed)
    : ui_(ui), options_(options), listed_(std::move(listed)),
      FTPClient([this](const net::WaitStatus& status) { onWait(status); })
{
}

void FtpTransfers::onWait(const net::WaitStatus& status)
{
    if (progress_)
        progress_->update(std::string(status.remoteName), static_cast<std::int64_t>(status.bytesDone));
}

void FtpTransfers::connect(const std::string& host, const std::string& user, const std::string& password)
{
    FTPClient.connect(net::FtpServer{host, options_.port, user, options_.tls}, password);
}

bool FtpTransfers::UploadFile(const std::string& host, const std::string& user, const std::string& password,
                              const std::string& localFileName)
{
    try {
        platform::File file =
            platform::File::open(localFileName, platform::Access::Read, platform::Share::Exclusive);
        const ProgressScope progress(ui_, progress_);
        try {
            FTPClient.setTransferType(net::TransferType::Binary);
            connect(host, user, password);
            FTPClient.changeDir(VendorIncomingFolder);
            FileSource source(file);
            FTPClient.store(source, platform::extractFileName(localFileName));
        } catch (...) {
            file.close();
            FTPClient.disconnect();
            throw;
        }
        file.close();
        FTPClient.disconnect();
        return true;
    } catch (...) {
        return false;
    }
}

bool FtpTransfers::DownloadAll(const std::string& host, const std::string& user, const std::string& password)
{
    const ProgressScope progress(ui_, progress_);
    if (!platform::directoryExists(LocalDownloadFolder))
        platform::createDir(LocalDownloadFolder); // one level; a refusal shows later, at the first file
    FTPClient.setTransferType(net::TransferType::Binary);
    connect(host, user, password);
    if (!FTPClient.connected())
        return false;
    FTPClient.changeDir(VendorOutgoingFolder);
    const bool fetched = fetchEveryFile(LocalDownloadFolder);
    FTPClient.disconnect();
    return fetched;
}

bool FtpTransfers::DownloadFolder(const std::string& host, const std::string& user, const std::string& password,
                                  const std::string& remoteFolder, const std::string& localFolder)
{
    const ProgressScope progress(ui_, progress_);
    connect(host, user, password);
    if (!FTPClient.connected())
        return false;
    FTPClient.changeDir(remoteFolder);
    const bool fetched = fetchEveryFile(localFolder);
    FTPClient.disconnect();
    return fetched;
}

bool FtpTransfers::fetchEveryFile(const std::string& localFolder)
{
    const std::vector<std::string> names = FTPClient.listNames("*.*");
    if (listed_)
        listed_(names);
    ClearLocalFolder(localFolder);
    bool fetched = false;
    for (const std::string& name : names) {
        try {
            LocalDownloadTarget target(localFolder + name);
            FTPClient.retrieve(name, target);
            FTPClient.deleteFile(name);
            fetched = true;
        } catch (const net::FtpError& error) {
            ui_.showMessage(std::string("FTP-Eroare\n") + error.what());
        }
    }
    return fetched;
}

void FtpTransfers::ClearLocalFolder(const std::string& folder)
{
    clearLocalFolder(folder);
}

} // namespace qvn::transfer
