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

// A transfer that fails in transport (refused, timed out, cut short) has a non-empty
// error, status 0 and no body, even when part of a reply had arrived. HTTP error
// statuses (404, 500, ...) are replies: error stays empty.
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
    class HttpClient* client_ = nullptr;  // set while the transfer runs
    void* handle_ = nullptr;              // its curl handle while it runs
    HttpResponse response_;
    std::vector<std::function<void(const HttpResponse&)>> callbacks_;
    void Finish(HttpResponse response);
};

using HttpTransferPtr = std::shared_ptr<HttpTransfer>;
// Ordered form fields: sent URL-encoded (UTF-8) in this order.
using FormFields = std::vector<std::pair<std::string, std::string>>;

class HttpClient {
public:
    // Replies larger than this are cut off with an error (protects against endless bodies).
    static constexpr std::size_t kMaxBodyBytes = 32u << 20;

    static HttpClient& Default();

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // POST application/x-www-form-urlencoded. Only http and https URLs are fetched.
    // A time-out of zero or less means none.
    HttpTransferPtr PostForm(const std::string& url, const FormFields& fields,
                             std::chrono::milliseconds timeout);
    // GET of raw bytes (pictures); follows up to five redirects.
    HttpTransferPtr Download(const std::string& url, std::chrono::milliseconds timeout);

    // Moves transfers along without waiting and runs the completions of finished ones.
    // Completions never run from PostForm or Download themselves, only from here.
    void Poll();
    std::size_t Running() const;
    // Sleeps until a transfer has something to do or max has passed. For loops that have
    // nothing else to do (tests, tools); the game's frame loop only calls Poll().
    void WaitForActivity(std::chrono::milliseconds max);

    static std::string UrlEncode(std::string_view text);
    static std::string EncodeForm(const FormFields& fields);

private:
    friend class HttpTransfer;
    void CancelTransfer(HttpTransfer& transfer);
    HttpTransferPtr Start(const std::string& url, const std::string* form,
                          std::chrono::milliseconds timeout);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
