#pragma once
// HTTP client over libcurl's multi interface. Nothing here blocks: Poll(), called once a
// frame by the engine's loop, moves every transfer along and delivers completions on the
// calling (main) thread. Any number of transfers may run at once. TLS certificates are
// verified.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct HttpResponse {
    long status = 0;          // HTTP status; 0 when no response arrived
    std::string error;        // the transport's error text; empty on a transport success
    std::string body;         // the response body as received (bytes for downloads)
    bool timedOut = false;
};

// One transfer; shared between the client and whoever waits for it.
class HttpTransfer {
public:
    bool Done() const { return done_; }
    const HttpResponse& Response() const { return response_; }
    // Called once, on the main thread, when the transfer ends (at once if it already has).
    void OnDone(std::function<void(const HttpResponse&)> callback);
    // Stops a running transfer; its completion is never delivered.
    void Cancel();
    bool Cancelled() const { return cancelled_; }

private:
    friend class HttpClient;
    bool done_ = false;
    bool cancelled_ = false;
    HttpResponse response_;
    std::vector<std::function<void(const HttpResponse&)>> callbacks_;
    void Finish(HttpResponse response);
};

using HttpTransferPtr = std::shared_ptr<HttpTransfer>;
// Ordered form fields: sent URL-encoded (UTF-8) in this order.
using FormFields = std::vector<std::pair<std::string, std::string>>;

class HttpClient {
public:
    static HttpClient& Default();

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // POST application/x-www-form-urlencoded.
    HttpTransferPtr PostForm(const std::string& url, const FormFields& fields,
                             std::chrono::milliseconds timeout);
    // GET of raw bytes (pictures).
    HttpTransferPtr Download(const std::string& url, std::chrono::milliseconds timeout);

    // Moves transfers along without waiting and runs the completions of finished ones.
    void Poll();
    std::size_t Running() const;

    static std::string UrlEncode(std::string_view text);
    static std::string EncodeForm(const FormFields& fields);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
