/*
 * Plays an FTP server for one client with blocking sockets on a thread of its own. serve() accepts
 * the connection, splits each command line into verb and argument and runs the handler found in
 * handlers_; handlers answer through the Session, which holds both connections and the file map.
 * Handlers must be set before start(), because the thread reads their map without a lock. The
 * mutex covers taking, shutting down and closing the control connection, so that the destructor
 * can end a session that still waits.
 */
#include "support/ScriptedFtpPeer.h"

#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <istream>

namespace qvn::test {

namespace asio = boost::asio;
using asio::ip::tcp;

void ScriptedFtpPeer::Session::reply(const std::string& bytes)
{
    asio::write(control_, asio::buffer(bytes));
}

tcp::socket& ScriptedFtpPeer::Session::data()
{
    // Accepting here and not in PASV lets the 227 reply go out before the client connects. The
    // accept blocks, and it needs the listener of an earlier PASV.
    if (!data_) {
        data_.emplace(context_);
        pasvListener_->accept(*data_);
    }
    return *data_;
}

void ScriptedFtpPeer::Session::sendData(const std::string& bytes)
{
    asio::write(data(), asio::buffer(bytes));
}

std::string ScriptedFtpPeer::Session::receiveData()
{
    std::string received;
    char buffer[65536];
    boost::system::error_code ec;
    for (;;) {
        const std::size_t n = data().read_some(asio::buffer(buffer), ec);
        // The end of the stream and a broken connection both end the loop; what came before is
        // kept.
        if (ec)
            break;
        received.append(buffer, n);
    }
    return received;
}

void ScriptedFtpPeer::Session::closeData()
{
    if (data_) {
        boost::system::error_code ignored;
        data_->shutdown(tcp::socket::shutdown_both, ignored);
        data_->close(ignored);
        data_.reset();
    }
}

void ScriptedFtpPeer::Session::resetData()
{
    // Linger with a zero timeout makes close() reset the connection. data() accepts it first when
    // no handler has used it yet.
    data().set_option(asio::socket_base::linger(true, 0));
    closeData();
}

ScriptedFtpPeer::ScriptedFtpPeer()
    : listener_(context_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)), session_(context_)
{
    // Port 0 let the system choose one. The socket already listens, so a client may connect before
    // start().
    port_ = listener_.local_endpoint().port();
    installDefaults();
}

ScriptedFtpPeer::~ScriptedFtpPeer()
{
    // After finish() the thread is joined already; a std::thread destroyed while joinable would
    // end the program.
    if (thread_.joinable()) {
        stopServing();
        thread_.join();
    }
}

// Wakes a serve() that still waits for the client: a shutdown ends its reads,
// a connection of our own its accept. Under the lock, so that serve() neither
// takes the connection nor closes it meanwhile.
void ScriptedFtpPeer::stopServing()
{
    const std::lock_guard lock(sockets_);
    if (served_)
        return;
    // serve() tests this under the same lock after its accept, and then drops the connection it
    // got.
    stopping_ = true;
    boost::system::error_code ignored;
    if (session_.control_.is_open()) {
        // Only a shutdown: serve() still uses the socket and closes it itself.
        session_.control_.shutdown(tcp::socket::shutdown_both, ignored);
        return;
    }
    tcp::socket knock(context_);
    knock.connect(listener_.local_endpoint(ignored), ignored);
}

void ScriptedFtpPeer::on(const std::string& verb, Handler handler)
{
    handlers_[verb] = std::move(handler);
}

void ScriptedFtpPeer::installDefaults()
{
    auto ok = [](const std::string& text) {
        return [text](Session& s, const std::string&) { s.reply(text); };
    };
    on("USER", ok("331 Password required\r\n"));
    on("PASS", ok("230 Logged in\r\n"));
    on("TYPE", ok("200 Type set\r\n"));
    on("CWD", ok("250 Directory changed\r\n"));
    on("QUIT", ok("221 Bye\r\n"));
    on("PASV", [](Session& s, const std::string&) {
        // A connection left from an earlier PASV must go, or data() would return it instead of the
        // new one.
        s.closeData();
        const tcp::endpoint any(asio::ip::make_address("127.0.0.1"), 0);
        s.pasvListener_ = std::make_unique<tcp::acceptor>(s.context_, any);
        // The reply carries the port as two bytes: 50000 goes out as 195,80, since 195 * 256 + 80
        // = 50000.
        const unsigned port = s.pasvListener_->local_endpoint().port();
        s.reply("227 Entering Passive Mode (" + s.pasvAddress + "," + std::to_string(port / 256) + "," +
                std::to_string(port % 256) + ")\r\n");
    });
    on("NLST", [](Session& s, const std::string&) {
        s.reply("150 Here comes the listing\r\n");
        std::string listing;
        for (const auto& [name, content] : s.files())
            listing += name + "\r\n";
        // This accepts the connection even for an empty listing, so the client still sees it open
        // and then end.
        s.sendData(listing);
        s.closeData();
        s.reply("226 Transfer complete\r\n");
    });
    on("SIZE", [](Session& s, const std::string& name) {
        const auto it = s.files().find(name);
        s.reply(it == s.files().end() ? "550 No such file\r\n" : "213 " + std::to_string(it->second.size()) + "\r\n");
    });
    on("RETR", [](Session& s, const std::string& name) {
        const auto it = s.files().find(name);
        if (it == s.files().end()) {
            s.reply("550 No such file\r\n");
            return;
        }
        s.reply("150 Opening data connection\r\n");
        s.sendData(it->second);
        s.closeData();
        s.reply("226 Transfer complete\r\n");
    });
    on("STOR", [](Session& s, const std::string& name) {
        s.reply("150 Ready\r\n");
        s.files()[name] = s.receiveData();
        s.closeData();
        s.reply("226 Stored\r\n");
    });
    on("DELE", [](Session& s, const std::string& name) {
        s.reply(s.files().erase(name) == 1 ? "250 Deleted\r\n" : "550 No such file\r\n");
    });
    on("RNFR", [](Session& s, const std::string& name) {
        // Kept even when the file is missing: RNTO looks the name up again and then answers 503.
        s.renaming_ = name;
        s.reply(s.files().count(name) == 1 ? "350 Ready for RNTO\r\n" : "550 No such file\r\n");
    });
    on("RNTO", [](Session& s, const std::string& name) {
        const auto from = s.files().find(s.renaming_);
        if (from == s.files().end()) {
            s.reply("503 RNFR first\r\n");
            return;
        }
        s.files()[name] = from->second;
        s.files().erase(s.renaming_);
        s.reply("250 Renamed\r\n");
    });
}

void ScriptedFtpPeer::start()
{
    thread_ = std::thread([this] { serve(); });
}

void ScriptedFtpPeer::serve()
{
    boost::system::error_code ec;
    tcp::socket accepted(context_);
    listener_.accept(accepted, ec);
    {
        const std::lock_guard lock(sockets_);
        if (ec || stopping_) {
            served_ = true;
            return;
        }
        session_.control_ = std::move(accepted);
    }
    try {
        session_.reply(greeting_);
        asio::streambuf input;
        for (;;) {
            // read_until may take in more than one line; the rest stays in input for the next
            // round.
            asio::read_until(session_.control_, input, "\r\n");
            std::istream stream(&input);
            std::string line;
            std::getline(stream, line);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            commands_.push_back(line);
            const auto space = line.find(' ');
            // "RETR a b.zip" gives the verb "RETR" and the argument "a b.zip"; a line without a
            // space is all verb.
            const std::string verb = line.substr(0, space);
            const std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
            const auto handler = handlers_.find(verb);
            if (handler == handlers_.end())
                session_.reply("502 Command not implemented\r\n");
            else
                handler->second(session_, argument);
            if (verb == "QUIT")
                break;
        }
    } catch (const boost::system::system_error&) {
        // The client went away.
    }
    // Closing under the lock keeps stopServing() from shutting down a socket that is just being
    // closed.
    const std::lock_guard lock(sockets_);
    session_.closeData();
    boost::system::error_code ignored;
    session_.control_.close(ignored);
    served_ = true;
}

std::vector<std::string> ScriptedFtpPeer::finish()
{
    if (thread_.joinable())
        thread_.join();
    return commands_;
}

} // namespace qvn::test
