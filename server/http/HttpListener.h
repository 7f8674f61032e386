#pragma once
// The HTTP/1.1 front of the backend: accepts connections on one address and runs each
// connection as one coroutine (keep-alive, a time-out per read and write) on a pool of
// worker threads, handing every request to the Api.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace server {

class Api;

class HttpListener {
public:
    HttpListener();
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    // Binds and starts accepting; port 0 picks a free port. False with `error` set when
    // the address cannot be used.
    bool Start(const std::string& host, std::uint16_t port, unsigned threads, Api& api,
               std::chrono::seconds timeout, std::string& error);
    std::uint16_t Port() const;
    // Stops accepting, ends every connection and joins the workers. Safe to call twice.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace server
