#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace qvn::test {

// An FTP server played from a script, for what a real server will not do on
// demand: odd replies, broken connections, hostile addresses and names. It
// serves one client on a free port of 127.0.0.1 in a thread of its own and
// records every command line it receives.
class ScriptedFtpPeer {
public:
    class Session;
    // Answers one command; argument is the text after the verb.
    using Handler = std::function<void(Session&, const std::string& argument)>;

    // The session with the client, for handlers.
    class Session {
    public:
        // Sends raw bytes on the control connection ("226 Done\r\n").
        void reply(const std::string& bytes);
        // The data connection of the last PASV, accepted on first use.
        boost::asio::ip::tcp::socket& data();
        void sendData(const std::string& bytes);
        std::string receiveData(); // until the client ends it
        void closeData();
        // Ends the data connection with a reset instead of a close.
        void resetData();
        // The files RETR, SIZE and NLST serve and STOR fills.
        std::map<std::string, std::string>& files() { return files_; }
        // The address the next PASV reply names ("127,0,0,1" by default).
        std::string pasvAddress = "127,0,0,1";

    private:
        friend class ScriptedFtpPeer;
        explicit Session(boost::asio::io_context& context) : context_(context), control_(context) {}

        boost::asio::io_context& context_;
        boost::asio::ip::tcp::socket control_;
        std::unique_ptr<boost::asio::ip::tcp::acceptor> pasvListener_;
        std::optional<boost::asio::ip::tcp::socket> data_;
        std::map<std::string, std::string> files_;
        std::string renaming_; // the name of the last RNFR
    };

    // Default answers: a greeting, any log-in, TYPE, CWD, PASV, NLST of all
    // files, SIZE, RETR, STOR, DELE, RNFR and RNTO on the file map, QUIT.
    // FEAT is not known: the server offers no features.
    ScriptedFtpPeer();
    ~ScriptedFtpPeer();
    ScriptedFtpPeer(const ScriptedFtpPeer&) = delete;
    ScriptedFtpPeer& operator=(const ScriptedFtpPeer&) = delete;

    // Replaces the answer to a verb ("NLST"); set before start().
    void on(const std::string& verb, Handler handler);
    void setGreeting(std::string greeting) { greeting_ = std::move(greeting); }
    std::map<std::string, std::string>& files() { return session_.files(); }
    Session& session() { return session_; }

    void start();
    std::uint16_t port() const { return port_; }
    // Waits for the client to close the control connection, then gives the
    // command lines received, in order.
    std::vector<std::string> finish();

private:
    void serve();
    void stopServing();
    void installDefaults();

    boost::asio::io_context context_;
    boost::asio::ip::tcp::acceptor listener_;
    Session session_;
    std::map<std::string, Handler> handlers_;
    std::string greeting_ = "220 Scripted peer ready\r\n";
    std::vector<std::string> commands_;
    std::uint16_t port_ = 0;
    std::thread thread_;
    // Guards the control connection between serve() and the destructor.
    std::mutex sockets_;
    bool served_ = false;   // serve() has closed its sockets
    bool stopping_ = false; // the destructor asked serve() to end
};

} // namespace qvn::test
