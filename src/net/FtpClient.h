#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/DataStreams.h"
#include "net/FtpSettings.h"
#include "net/WaitHook.h"

namespace boost::asio::ssl {
class context;
}

namespace qvn::net {

class Channel;
class ControlConnection;
class EventLoop;
struct FtpReply;

// A synchronous FTP client in passive mode. Every call waits for the server
// without a time-out, calling the wait hook at least every 100 ms meanwhile.
// Failures raise FtpError or one of its descendants.
class FtpClient {
public:
    explicit FtpClient(WaitHook hook = {});
    // Closes a connection still open, without QUIT.
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // The type the next connect sends after the log-in; when connected, TYPE
    // is sent at once.
    void setTransferType(TransferType type);
    TransferType transferType() const noexcept { return type_; }

    // Opens the control connection (IPv4), logs in, then sends the transfer
    // type in force. On failure the connection is closed again.
    void connect(const FtpServer& server, std::string_view password);
    bool connected() const noexcept;

    void changeDir(std::string_view folder);
    // STOR with the name, then the whole source.
    void store(DataSource& source, std::string_view remoteName);
    // NLST with the mask in ASCII type, the type in force restored after it
    // whatever the outcome. A server that refuses the mask is asked for the
    // whole folder and the mask applied here. 450 gives an empty list.
    std::vector<std::string> listNames(std::string_view mask);
    // RETR into a new local file. Refuses a name that is no plain file name
    // and an existing destination before anything is created or sent.
    // Succeeds only on a complete transfer: a 2xx reply and, in binary type
    // where the server tells the size, as many bytes as it has.
    void retrieve(std::string_view remoteName, DownloadTarget& target);
    void deleteFile(std::string_view remoteName);
    // QUIT when connected, then close. Never raises.
    void disconnect() noexcept;

private:
    using Consumer = std::function<void(std::string_view)>;

    FtpReply expectPositive(std::string_view command);
    void sendType(TransferType type);
    void logIn(std::string_view user, std::string_view password);
    void protectControl(const std::string& host);
    std::vector<std::string> listNamesAsText(std::string_view mask);
    std::string nameList(std::string_view mask);
    std::unique_ptr<Channel> openData();
    std::optional<FtpReply> beginTransfer(std::string_view command, Channel& data);
    std::uint64_t receive(Channel& data, std::optional<FtpReply> final, const Consumer& consume);
    void send(Channel& data, std::optional<FtpReply> final, DataSource& source);
    void finishTransfer(Channel& data, std::optional<FtpReply> final);
    void abandonTransfer(Channel& data, const std::optional<FtpReply>& final) noexcept;
    ControlConnection& control();

    std::unique_ptr<EventLoop> loop_;
    std::unique_ptr<boost::asio::ssl::context> tlsContext_;
    std::unique_ptr<ControlConnection> control_;
    std::string tlsHost_;
    TransferType type_ = TransferType::Ascii;
};

} // namespace qvn::net
