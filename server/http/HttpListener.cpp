#include "server/http/HttpListener.h"

#include <utility>  // asio 1.74 awaitable.hpp uses std::exchange without including it

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <exception>
#include <thread>
#include <vector>

#include "server/Log.h"
#include "server/api/Api.h"
#include "server/api/Replies.h"
#include "server/http/RequestHead.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr auto kUseAwaitable = asio::use_awaitable;

http::response<http::string_body> MakeResponse(Reply reply, unsigned version, bool keepAlive) {
    http::response<http::string_body> res{static_cast<http::status>(reply.status), version};
    res.set(http::field::server, "qilaa-server");
    res.set(http::field::content_type,
            reply.contentType.empty() ? std::string("application/json; charset=utf-8") : reply.contentType);
    if (reply.retryAfterSeconds > 0) res.set(http::field::retry_after, std::to_string(reply.retryAfterSeconds));
    res.keep_alive(keepAlive);
    res.body() = std::move(reply.body);
    res.prepare_payload();
    return res;
}

std::string ClientAddress(beast::tcp_stream& stream) {
    beast::error_code ec;
    const auto peer = stream.socket().remote_endpoint(ec);
    return ec ? std::string() : peer.address().to_string();
}

// Answers a request that cannot be read to the end, then reads and drops what the peer
// still sends for a moment, so that closing does not reset the connection before the
// peer has read the answer.
asio::awaitable<void> RefuseAndClose(beast::tcp_stream& stream, Reply reply) {
    beast::error_code ec;
    auto res = MakeResponse(std::move(reply), 11, false);
    stream.expires_after(std::chrono::seconds(5));
    co_await http::async_write(stream, res, asio::redirect_error(kUseAwaitable, ec));
    if (ec) co_return;
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    char sink[16 * 1024];
    std::size_t drained = 0;
    stream.expires_after(std::chrono::seconds(2));
    while (!ec && drained < 4 * 1024 * 1024) {
        drained += co_await stream.async_read_some(asio::buffer(sink), asio::redirect_error(kUseAwaitable, ec));
    }
}

asio::awaitable<void> RunSession(tcp::socket socket, Api& api, std::chrono::seconds timeout) {
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer;
    beast::error_code ec;
    try {
        for (;;) {
            http::request_parser<http::string_body> parser;
            parser.body_limit(api.LargestBodyLimit());
            stream.expires_after(timeout);
            // The header first: the target decides how large a body may be.
            co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(kUseAwaitable, ec));
            std::size_t limit = kMaxBodyBytes;
            if (!ec) {
                if (auto refusal = CheckRequestHead(parser, api, limit)) {
                    co_await RefuseAndClose(stream, std::move(*refusal));
                    co_return;
                }
                co_await http::async_read(stream, buffer, parser, asio::redirect_error(kUseAwaitable, ec));
            }
            if (ec == http::error::body_limit) {
                co_await RefuseAndClose(stream, BodyTooLarge(limit));
                co_return;
            }
            if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
                ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
                ec == asio::error::eof) {
                break;
            }
            if (ec) {
                co_await RefuseAndClose(stream, Failure(errors::kWrong, "", "malformed HTTP request", 400));
                co_return;
            }
            auto& req = parser.get();
            Reply reply = api.HandleHttp(std::string_view(req.method_string().data(), req.method_string().size()),
                                         std::string_view(req.target().data(), req.target().size()), req.body(),
                                         ClientAddress(stream));
            auto res = MakeResponse(std::move(reply), req.version(), req.keep_alive());
            stream.expires_after(timeout);
            co_await http::async_write(stream, res, asio::redirect_error(kUseAwaitable, ec));
            if (ec || !res.keep_alive()) break;
        }
        stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    } catch (const std::exception& e) {
        Log::Error("connection ended by an error: {}", e.what());
    }
}

}  // namespace

struct HttpListener::Impl {
    asio::io_context ioc;
    tcp::acceptor acceptor{ioc};
    std::vector<std::thread> workers;
    std::uint16_t port = 0;

    asio::awaitable<void> AcceptLoop(Api& api, std::chrono::seconds timeout) {
        for (;;) {
            // Each connection gets its own strand: its read, write and timer handlers
            // never run at once on two workers.
            tcp::socket socket(asio::make_strand(ioc));
            beast::error_code ec;
            co_await acceptor.async_accept(socket, asio::redirect_error(kUseAwaitable, ec));
            if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
            if (ec) {
                Log::Warning("accept failed: {}", ec.message());
                continue;
            }
            socket.set_option(tcp::no_delay(true), ec);
            auto executor = socket.get_executor();
            asio::co_spawn(executor, RunSession(std::move(socket), api, timeout), asio::detached);
        }
    }
};

HttpListener::HttpListener() = default;
HttpListener::~HttpListener() { Stop(); }

bool HttpListener::Start(const std::string& host, std::uint16_t port, unsigned threads, Api& api,
                         std::chrono::seconds timeout, std::string& error) {
    Stop();
    impl_ = std::make_unique<Impl>();
    beast::error_code ec;
    const auto address = asio::ip::make_address(host, ec);
    if (ec) {
        error = "not an IP address: " + host;
        impl_.reset();
        return false;
    }
    const tcp::endpoint endpoint(address, port);
    auto& acc = impl_->acceptor;
    acc.open(endpoint.protocol(), ec);
    if (!ec) acc.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acc.bind(endpoint, ec);
    if (!ec) acc.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message();
        impl_.reset();
        return false;
    }
    impl_->port = acc.local_endpoint().port();
    asio::co_spawn(impl_->ioc, impl_->AcceptLoop(api, timeout), asio::detached);
    if (threads == 0) threads = 1;
    for (unsigned i = 0; i < threads; ++i) {
        impl_->workers.emplace_back([ioc = &impl_->ioc] {
            for (;;) {
                try {
                    ioc->run();
                    return;
                } catch (const std::exception& e) {
                    Log::Error("worker: {}", e.what());
                }
            }
        });
    }
    return true;
}

std::uint16_t HttpListener::Port() const { return impl_ ? impl_->port : 0; }

void HttpListener::Stop() {
    if (!impl_) return;
    // Pending connections die with the io_context; the acceptor closes with it.
    impl_->ioc.stop();
    for (auto& t : impl_->workers) {
        if (t.joinable()) t.join();
    }
    impl_.reset();
}

}  // namespace server
