#pragma once
// The client side of the load generators: one HTTP round trip on a keep-alive
// connection, form-value encoding, and CPU time of the process or a thread.
#include <utility>  // asio 1.74 awaitable.hpp uses std::exchange without including it

#include <sys/resource.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <string>
#include <string_view>

namespace loadbench {

inline double CpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One HTTP round trip on the connection; empty body on failure.
inline boost::asio::awaitable<std::string> Post(boost::beast::tcp_stream& stream, boost::beast::flat_buffer& buffer,
                                                const std::string& target, std::string body) {
    namespace asio = boost::asio;
    namespace http = boost::beast::http;
    boost::beast::error_code ec;
    http::request<http::string_body> req{http::verb::post, target, 11};
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::content_type, "application/x-www-form-urlencoded");
    req.body() = std::move(body);
    req.prepare_payload();
    co_await http::async_write(stream, req, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return std::string();
    http::response<http::string_body> res;
    co_await http::async_read(stream, buffer, res, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return std::string();
    co_return std::move(res.body());
}

// Connects the stream (no Nagle delay: every request is one small write); false when
// the server could not be reached.
inline boost::asio::awaitable<bool> Connect(boost::beast::tcp_stream& stream,
                                            const boost::asio::ip::tcp::endpoint& endpoint) {
    boost::beast::error_code ec;
    co_await stream.async_connect(endpoint, boost::asio::redirect_error(boost::asio::use_awaitable, ec));
    if (ec) co_return false;
    stream.socket().set_option(boost::asio::ip::tcp::no_delay(true), ec);
    co_return true;
}

inline std::string Encode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace loadbench
