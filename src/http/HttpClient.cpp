/*
 * Fetches one resource over plain HTTP with blocking Asio and Beast calls, one connection for each
 * call. The host text is split, resolved and connected to, the request is written and the whole
 * reply is read into memory. Each of these steps reports through an error code, which fail turns
 * into an HttpError carrying the URL; a status outside 2xx becomes an HttpError too.
 */
#include "http/HttpClient.h"

#include <limits>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

namespace qvn::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

namespace {

struct Endpoint {
    std::string host;
    std::string port;
};

// Splits at the last colon: "host:8080" gives "host" and "8080", while "host" alone gets port
// "80". The port stays text, as the resolver takes it that way.
Endpoint splitHost(const std::string& hostAndPort)
{
    const auto colon = hostAndPort.rfind(':');
    if (colon == std::string::npos)
        return {hostAndPort, "80"};
    return {hostAndPort.substr(0, colon), hostAndPort.substr(colon + 1)};
}

[[noreturn]] void fail(const std::string& what, const boost::system::error_code& error, const std::string& url)
{
    throw HttpError(what + " " + url + ": " + error.message(), error.value(), url);
}

// The status line as the server sent it: version, code and reason.
std::string statusLine(const beast::http::response<beast::http::string_body>& reply)
{
    // The version is one number, major times ten plus minor: 11 gives 11 / 10 = 1 and 11 % 10 = 1,
    // so "HTTP/1.1".
    return "HTTP/" + std::to_string(reply.version() / 10) + "." + std::to_string(reply.version() % 10) + " " +
           std::to_string(reply.result_int()) + " " + std::string(reply.reason());
}

} // namespace

std::string httpGet(const std::string& hostAndPort, const std::string& path)
{
    const Endpoint endpoint = splitHost(hostAndPort);
    const std::string url = "http://" + hostAndPort + path;
    // Never run, since no asynchronous work is started on it; the resolver and socket just need
    // one to exist.
    asio::io_context io;
    boost::system::error_code error;

    tcp::resolver resolver(io);
    const auto addresses = resolver.resolve(endpoint.host, endpoint.port, error);
    if (error)
        fail("Cannot reach", error, url);
    tcp::socket socket(io);
    asio::connect(socket, addresses, error);
    if (error)
        fail("Cannot connect to", error, url);

    beast::http::request<beast::http::empty_body> request(beast::http::verb::get, path, 11);
    // The host as given, with its port if it had one.
    request.set(beast::http::field::host, hostAndPort);
    request.set(beast::http::field::user_agent, "qvnlink");
    request.set(beast::http::field::connection, "close");
    beast::http::write(socket, request, error);
    if (error)
        fail("Cannot send the request to", error, url);

    beast::flat_buffer buffer;
    beast::http::response_parser<beast::http::string_body> parser;
    // Beast's default limit would end a large reply with an error.
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    beast::http::read(socket, buffer, parser, error);
    if (error)
        fail("The connection broke while reading", error, url);
    auto reply = parser.release();
    // Redirects such as 302 fail here too. The code is 0 because no system call failed.
    if (reply.result_int() < 200 || reply.result_int() > 299)
        throw HttpError(statusLine(reply), 0, url);
    // The reply is already complete, so a failure to shut down is ignored.
    socket.shutdown(tcp::socket::shutdown_both, error);
    return std::move(reply.body());
}

} // namespace qvn::http
