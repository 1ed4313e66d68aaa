#include "net/FtpClient.h"

#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include "net/Channel.h"
#include "net/ControlConnection.h"
#include "net/EventLoop.h"
#include "net/FtpError.h"
#include "net/FtpReply.h"

namespace qvn::net {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

tcp::resolver::results_type resolve(EventLoop& loop, const FtpServer& server)
{
    tcp::resolver resolver(loop.context());
    boost::system::error_code error;
    tcp::resolver::results_type results;
    bool done = false;
    resolver.async_resolve(tcp::v4(), server.host, std::to_string(server.port),
                           [&](const boost::system::error_code& ec, tcp::resolver::results_type found) {
                               error = ec;
                               results = std::move(found);
                               done = true;
                           });
    loop.runUntil([&done] { return done; });
    if (error)
        raiseConnectionError(error);
    return results;
}

// The first address of the host that accepts the connection.
void connectAny(Channel& channel, const tcp::resolver::results_type& endpoints)
{
    for (auto it = endpoints.begin(); it != endpoints.end(); ++it) {
        try {
            channel.connect(it->endpoint());
            return;
        } catch (const FtpConnectionError&) {
            channel.close();
            if (std::next(it) == endpoints.end())
                throw;
        }
    }
    throw FtpConnectionError("The host has no IPv4 address.");
}

} // namespace

FtpClient::FtpClient(WaitHook hook) : loop_(std::make_unique<EventLoop>(std::move(hook)))
{
}

FtpClient::~FtpClient() = default;

ControlConnection& FtpClient::control()
{
    if (!control_)
        throw FtpConnectionError("Not connected.");
    return *control_;
}

bool FtpClient::connected() const noexcept
{
    return control_ && control_->isOpen();
}

void FtpClient::setTransferType(TransferType type)
{
    type_ = type;
    if (connected())
        sendType(type);
}

void FtpClient::sendType(TransferType type)
{
    expectPositive(type == TransferType::Binary ? "TYPE I" : "TYPE A");
}

FtpReply FtpClient::expectPositive(std::string_view command)
{
    FtpReply reply = control().command(command);
    if (!reply.isPositive())
        throw FtpReplyError(reply.code, reply.text());
    return reply;
}

void FtpClient::connect(const FtpServer& server, std::string_view password)
{
    if (connected())
        throw FtpError("Already connected.");
    control_.reset();
    tlsContext_.reset();
    control_ = std::make_unique<ControlConnection>(*loop_);
    try {
        connectAny(control_->channel(), resolve(*loop_, server));
        FtpReply greeting = control_->readReply();
        while (greeting.isPreliminary())
            greeting = control_->readReply();
        if (!greeting.isPositive())
            throw FtpReplyError(greeting.code, greeting.text());
        if (server.tls == FtpTls::Explicit)
            protectControl(server.host);
        logIn(server.user, password);
        if (server.tls == FtpTls::Explicit) {
            expectPositive("PBSZ 0");
            expectPositive("PROT P");
        }
        sendType(type_);
    } catch (...) {
        control_->close();
        throw;
    }
}

void FtpClient::protectControl(const std::string& host)
{
    tlsContext_ = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
    tlsContext_->set_default_verify_paths();
    tlsContext_->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                             asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                             asio::ssl::context::no_tlsv1_1);
    tlsHost_ = host;
    expectPositive("AUTH TLS");
    control().channel().startTls(*tlsContext_, tlsHost_, nullptr);
}

void FtpClient::logIn(std::string_view user, std::string_view password)
{
    FtpReply reply = control().command("USER " + std::string(user));
    if (reply.code == 331) {
        control().sendSecret("PASS", password);
        reply = control().readReply();
    }
    if (!reply.isPositive())
        throw FtpReplyError(reply.code, reply.text());
}

void FtpClient::changeDir(std::string_view folder)
{
    expectPositive("CWD " + std::string(folder));
}

void FtpClient::deleteFile(std::string_view remoteName)
{
    expectPositive("DELE " + std::string(remoteName));
}

void FtpClient::disconnect() noexcept
{
    if (!connected())
        return;
    try {
        control_->command("QUIT");
    } catch (...) {
        // The connection ends anyway.
    }
    control_->close();
}

} // namespace qvn::net
