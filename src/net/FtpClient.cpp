/*
 * Opens an FTP session, optionally under TLS, and runs simple commands on it. connect() resolves
 * the host, tries its addresses, reads the greeting, secures the connection if asked, logs in and
 * settles the transfer type and features, in that order; a failure at any step closes the
 * connection. Later commands go through control(), which refuses when there is no open connection,
 * and mostly through expectPositive(), which turns a refusal into an exception. The waits all run
 * on one event loop, which applies the time-outs.
 */
#include "net/FtpClient.h"

#include <string>

#include <boost/asio/ip/tcp.hpp>
#if QVN_FTPS
#include <boost/asio/ssl/context.hpp>
#endif

#include "net/Channel.h"
#include "net/ControlConnection.h"
#include "net/EventLoop.h"
#include "net/FtpError.h"
#include "net/FtpReply.h"

namespace qvn::net {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// The longest wait for the goodbye of a server.
constexpr std::chrono::seconds QuitWait{5};

tcp::resolver::results_type resolve(EventLoop& loop, const FtpServer& server)
{
    // The outcome lives as long as the resolver's handler, which may run
    // after a time-out or a cancel has left this function.
    struct Outcome {
        boost::system::error_code error;
        tcp::resolver::results_type results;
        bool done = false;
    };
    const auto outcome = std::make_shared<Outcome>();
    tcp::resolver resolver(loop.context());
    // Only IPv4 addresses are asked for, which is why an empty result is reported that way in
    // connectAny().
    resolver.async_resolve(tcp::v4(), server.host, std::to_string(server.port),
                           [outcome](const boost::system::error_code& ec, tcp::resolver::results_type found) {
                               outcome->error = ec;
                               outcome->results = std::move(found);
                               outcome->done = true;
                           });
    loop.runUntil([&outcome] { return outcome->done; });
    if (outcome->error)
        raiseConnectionError(outcome->error);
    return outcome->results;
}

// The first address of the host that accepts the connection.
void connectAny(Channel& channel, const tcp::resolver::results_type& endpoints)
{
    for (auto it = endpoints.begin(); it != endpoints.end(); ++it) {
        try {
            channel.connect(it->endpoint());
            return;
        } catch (const FtpTimeoutError&) {
            // A time-out ends the whole attempt: the limit is not spent again on each further
            // address.
            throw;
        } catch (const FtpConnectionError&) {
            // Closed so that the next attempt starts on a fresh socket. With three addresses, the
            // failures of the first two are dropped and that of the third is raised.
            channel.close();
            if (std::next(it) == endpoints.end())
                throw;
        }
    }
    // Reached only with an empty list, since the last address either returns or raises.
    throw FtpConnectionError("The host has no IPv4 address.");
}

} // namespace

// A check by SIZE and SHA-256 reads "SIZE and SHA-256", one by hash alone "SHA-256", and one with
// neither "no size".
std::string describe(const ContentCheck& check)
{
    if (!check.hash)
        return describe(check.size);
    if (check.size == SizeSource::None)
        return describe(*check.hash);
    return std::string(describe(check.size)) + " and " + describe(*check.hash);
}

const char* describe(SizeSource source) noexcept
{
    switch (source) {
    case SizeSource::None:
        return "no size";
    case SizeSource::SizeCommand:
        return "SIZE";
    case SizeSource::TransferReply:
        return "the transfer reply";
    case SizeSource::Listing:
        return "the listing";
    }
    return "no size";
}

FtpClient::FtpClient(WaitHook hook, Timeouts timeouts) : loop_(std::make_unique<EventLoop>(std::move(hook)))
{
    loop_->setTimeouts(timeouts);
}

FtpClient::~FtpClient() = default;

ControlConnection& FtpClient::control()
{
    if (!control_ || !control_->isOpen())
        throw FtpConnectionError("Not connected.");
    return *control_;
}

bool FtpClient::connected() const noexcept
{
    return control_ && control_->isOpen();
}

void FtpClient::setTransferType(TransferType type)
{
    // Kept even when not connected, as connect() sends the stored type after each login.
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
    // The error names only the verb: "CWD docs" gives "CWD". A command without a space is its own
    // verb, because find() then yields npos and substr() takes everything.
    if (!reply.isPositive())
        throw FtpReplyError(reply.code, reply.text(), std::string(command.substr(0, command.find(' '))));
    return reply;
}

void FtpClient::connect(const FtpServer& server, std::string_view password)
{
    if (connected())
        throw FtpError("Already connected.");
    // The old connection goes before the context its TLS stream was made from.
    control_.reset();
    tlsContext_.reset();
    control_ = std::make_unique<ControlConnection>(*loop_);
    features_ = {};
    hashChosen_ = false;
    const std::string peer = server.host + ":" + std::to_string(server.port);
    loop_->setPeer(peer);
    try {
        loop_->setStage("Connecting to " + peer);
        try {
            // The connect limit covers only the name lookup and the TCP connection; from the
            // greeting on, the idle limit applies. With the default values that is 30 seconds,
            // then 120.
            const EventLoop::Connecting connecting(*loop_);
            connectAny(control_->channel(), resolve(*loop_, server));
        } catch (const FtpTimeoutError&) {
            // Passed on as it is, because its text already names the peer.
            throw;
        } catch (const FtpConnectionError& error) {
            throw FtpConnectionError("Cannot connect to " + peer + ": " + error.what(), error.systemCode());
        }
        FtpReply greeting = control_->readReply();
        // A server may first announce a delay, for example with 120, and send its real greeting,
        // 220, later.
        while (greeting.isPreliminary())
            greeting = control_->readReply();
        if (!greeting.isPositive())
            throw FtpReplyError(greeting.code, greeting.text());
        loop_->setStage("Logging in");
        // Before the login, so that the user name and password already travel encrypted.
        if (server.tls == FtpTls::Explicit)
            protectControl(server.host);
        logIn(server.user, password);
        if (server.tls == FtpTls::Explicit) {
            // These two ask for encrypted data connections, and the protocol wants PBSZ ahead of
            // PROT.
            expectPositive("PBSZ 0");
            expectPositive("PROT P");
        }
        sendType(type_);
        askFeatures();
    } catch (...) {
        loop_->setStage({});
        // Without this a half-finished login would count as connected, and the next connect()
        // would be refused.
        control_->close();
        throw;
    }
    loop_->setStage({});
}

void FtpClient::protectControl(const std::string& host)
{
#if !QVN_FTPS
    static_cast<void>(host);
    throw FtpError(FtpsMissing);
#else
    tlsContext_ = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
    tlsContext_->set_default_verify_paths();
    // Excluding these versions leaves TLS 1.2 and later.
    tlsContext_->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                             asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                             asio::ssl::context::no_tlsv1_1);
    tlsHost_ = host;
    // This exchange is still in plain text; the handshake may start only once the server has
    // agreed, as it would otherwise take the first TLS bytes for a command.
    const FtpReply reply = control().command("AUTH TLS");
    if (!reply.isPositive())
        throw FtpReplyError(reply.code, "The server refused TLS (AUTH TLS): " + reply.text(), "AUTH");
    control().channel().startTls(*tlsContext_, tlsHost_, nullptr);
#endif
}

void FtpClient::logIn(std::string_view user, std::string_view password)
{
    FtpReply reply = control().command("USER " + std::string(user));
    // 331 asks for a password. A server that accepts the user name alone answers positively at
    // once, and no password is sent.
    if (reply.code == 331) {
        control().sendSecret("PASS", password);
        reply = control().readReply();
    }
    if (!reply.isPositive())
        throw FtpReplyError(reply.code, reply.text(), "PASS");
}

void FtpClient::askFeatures()
{
    const FtpReply reply = control().command("FEAT");
    // A server that does not know FEAT is no failure: the features stay empty, as connect() reset
    // them. A broken connection still raises.
    if (reply.isPositive())
        features_ = parseFeatures(reply);
}

void FtpClient::rename(std::string_view from, std::string_view to)
{
    const FtpReply reply = control().command("RNFR " + std::string(from));
    // 350 means that the server has noted the old name and awaits the new one, so RNTO is sent
    // only after it.
    if (reply.code != 350)
        throw FtpReplyError(reply.code, reply.text(), "RNFR");
    expectPositive("RNTO " + std::string(to));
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
        // Limits the silence to five seconds and keeps the hook from being called, so that a slow
        // server does not hold up the end for the full idle limit.
        const EventLoop::Quiet quiet(*loop_, QuitWait);
        control_->command("QUIT");
    } catch (...) {
        // The connection ends anyway.
    }
    control_->close();
}

} // namespace qvn::net
