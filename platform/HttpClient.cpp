/*
 * Runs HTTP requests through curl without blocking and hands the results to callbacks from the
 * caller's own polling loop. A request becomes a shared transfer for the caller plus an entry in
 * the active map, which holds the buffers curl reads and writes. Polling lets curl work, turns its
 * done messages into responses, frees those entries and only then runs callbacks. Requests that
 * could not start wait in a second list and end the same way. Nothing here locks a client, so one
 * thread must start, poll and cancel.
 */
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <array>
#include <cstdio>
#include <mutex>

#include "platform/Log.h"

namespace platform {
namespace {

// Curl keeps raw pointers to this struct, its error buffer and its form text, so it must stay at
// one address until the easy handle is cleaned up. Its transfer reference keeps a request running
// even if the caller drops the returned pointer.
struct Active {
    HttpTransferPtr transfer;
    CURL* easy = nullptr;
    std::string body;
    std::string post;  // curl reads the form from here while the transfer runs
    std::array<char, CURL_ERROR_SIZE> errorBuffer{};
    long timeoutMs = 0;
    bool tooLarge = false;
};

// Curl may call this many times per reply. The limit is tested before appending, so body never
// exceeds kMaxBodyBytes; the flag lets Poll tell this stop from other write errors.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* active = static_cast<Active*>(user);
    std::size_t n = size * count;
    if (active->body.size() + n > HttpClient::kMaxBodyBytes) {
        active->tooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    active->body.append(data, n);
    return n;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// A callback added after the end runs inside this call with the stored response; after a cancel it
// is dropped unrun.
void HttpTransfer::OnDone(std::function<void(const HttpResponse&)> callback) {
    if (cancelled_ || !callback) return;
    if (done_) {
        callback(response_);
        return;
    }
    callbacks_.push_back(std::move(callback));
}

void HttpTransfer::Cancel() {
    if (done_ || cancelled_) return;
    cancelled_ = true;
    callbacks_.clear();
    if (client_) client_->CancelTransfer(*this);
}

void HttpTransfer::Finish(HttpResponse response) {
    // Set before the callbacks run, so that one calling OnDone is answered at once and one calling
    // Cancel changes nothing.
    done_ = true;
    client_ = nullptr;
    handle_ = nullptr;
    response_ = std::move(response);
    // Moved out first: a callback may add another or drop the last owner of this transfer.
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (auto& callback : callbacks) callback(response_);
}

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    // Owned here so the addresses given to curl stay put while the transfer runs.
    std::map<CURL*, std::unique_ptr<Active>> active;
    // Transfers that failed before curl took them; reported on the next Poll.
    std::vector<std::pair<HttpTransferPtr, HttpResponse>> failedEarly;

    // The entry goes last because curl holds pointers into it until the easy handle is cleaned up.
    void Remove(CURL* easy) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        active.erase(easy);
    }
};

HttpClient& HttpClient::Default() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    InitCurlOnce();
    impl_->multi = curl_multi_init();
    if (!impl_->multi) Log::Error("HTTP client: curl_multi_init failed; no transfer can run");
}

HttpClient::~HttpClient() {
    for (auto& [easy, entry] : impl_->active) {
        curl_multi_remove_handle(impl_->multi, easy);
        curl_easy_cleanup(easy);
        // Callers may outlive the client, so their transfers lose the pointer to it and a later
        // Cancel cannot reach a destroyed object.
        entry->transfer->client_ = nullptr;
        entry->transfer->handle_ = nullptr;
        entry->transfer->cancelled_ = true;
        entry->transfer->callbacks_.clear();
    }
    impl_->active.clear();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

HttpTransferPtr HttpClient::PostForm(const std::string& url, const FormFields& fields,
                                     std::chrono::milliseconds timeout) {
    std::string form = EncodeForm(fields);
    return Start(url, &form, timeout);
}

HttpTransferPtr HttpClient::Download(const std::string& url, std::chrono::milliseconds timeout) {
    return Start(url, nullptr, timeout);
}

HttpTransferPtr HttpClient::Start(const std::string& url, const std::string* form,
                                  std::chrono::milliseconds timeout) {
    auto& impl = *impl_;
    auto transfer = std::make_shared<HttpTransfer>();
    CURL* easy = impl.multi ? curl_easy_init() : nullptr;
    if (!easy) {
        HttpResponse failed;
        failed.error = "HTTP client unavailable (curl could not be set up)";
        // client_ stays null here, so Cancel merely marks the transfer, and the next Poll then
        // skips it.
        impl.failedEarly.emplace_back(transfer, std::move(failed));
        return transfer;
    }
    auto entry = std::make_unique<Active>();
    entry->transfer = transfer;
    entry->easy = easy;
    entry->timeoutMs = timeout.count() > 0 ? static_cast<long>(timeout.count()) : 0;

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, entry->timeoutMs);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "qilaa/1.0");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, entry.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, entry->errorBuffer.data());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, entry.get());
    // This stops replies whose announced length is too big before the body is read; OnBody catches
    // those that announce none or grow when decompressed.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(HttpClient::kMaxBodyBytes));
    if (form) {
        entry->post = *form;
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // Curl does not copy this text, hence the copy in the entry instead of a pointer to the
        // caller's string.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, entry->post.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(entry->post.size()));
    } else {
        // Only downloads follow redirects; a form post answered with a 302 ends as an ordinary
        // reply with status 302.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    }

    CURLMcode rc = curl_multi_add_handle(impl.multi, easy);
    if (rc != CURLM_OK) {
        curl_easy_cleanup(easy);
        HttpResponse failed;
        failed.error = std::string("HTTP client could not start the transfer: ") + curl_multi_strerror(rc);
        impl.failedEarly.emplace_back(transfer, std::move(failed));
        return transfer;
    }
    transfer->client_ = this;
    transfer->handle_ = easy;
    // Moving the unique_ptr leaves the Active itself where it is, so the pointers given to curl
    // above stay valid.
    impl.active.emplace(easy, std::move(entry));
    return transfer;
}

void HttpClient::Poll() {
    // Taking the whole list first means a request that a callback starts, and that fails early,
    // waits for the next Poll instead of changing the list being walked.
    std::vector<std::pair<HttpTransferPtr, HttpResponse>> finished = std::move(impl_->failedEarly);
    impl_->failedEarly.clear();
    if (impl_->multi && !impl_->active.empty()) {
        int running = 0;
        curl_multi_perform(impl_->multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            auto it = impl_->active.find(easy);
            if (it == impl_->active.end()) continue;
            Active& entry = *it->second;
            CURLcode result = msg->data.result;
            HttpResponse response;
            if (result == CURLE_OK) {
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
                response.body = std::move(entry.body);
            } else if (result == CURLE_OPERATION_TIMEDOUT) {
                response.timedOut = true;
                response.error = "request timed out after " + std::to_string(entry.timeoutMs) +
                                 " ms (" + std::string(entry.errorBuffer.data()) + ")";
            } else if (entry.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
                // When OnBody stopped the transfer, curl reports just a write error, so the flag
                // is what selects this message.
                response.error = "reply larger than " + std::to_string(kMaxBodyBytes) + " bytes";
            } else {
                response.error = entry.errorBuffer[0] ? entry.errorBuffer.data() : curl_easy_strerror(result);
            }
            // The response must be complete and the transfer pointer copied before Remove, which
            // destroys the entry and frees the handle.
            finished.emplace_back(entry.transfer, std::move(response));
            impl_->Remove(easy);
        }
    }
    // Completions run last, once curl is done with this pass: they may start, cancel or
    // drop transfers freely.
    for (auto& [transfer, response] : finished) {
        // A callback earlier in this loop may have cancelled a transfer further down the list.
        if (!transfer->cancelled_) transfer->Finish(std::move(response));
    }
}

// Early failures count too, so a loop that polls until this is zero also delivers them.
std::size_t HttpClient::Running() const { return impl_->active.size() + impl_->failedEarly.size(); }

void HttpClient::WaitForActivity(std::chrono::milliseconds max) {
    // An early failure is already waiting for Poll, so sleeping would only delay it.
    if (!impl_->multi || !impl_->failedEarly.empty() || max.count() <= 0) return;
    curl_multi_poll(impl_->multi, nullptr, 0, static_cast<int>(max.count()), nullptr);
}

void HttpClient::CancelTransfer(HttpTransfer& transfer) {
    auto* easy = static_cast<CURL*>(transfer.handle_);
    // Cleared before Remove, because erasing the entry drops a reference to the transfer.
    transfer.client_ = nullptr;
    transfer.handle_ = nullptr;
    if (easy && impl_->active.count(easy)) impl_->Remove(easy);
}

// Works byte by byte: the two UTF-8 bytes C3 A9 become %C3%A9. A space becomes +, so a real plus
// sign has to be sent as %2B.
std::string HttpClient::UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0f];
        }
    }
    return out;
}

// The fields {a, "b c"} and {d, "1&2"} give a=b+c&d=1%262, so separators inside values cannot
// split a field.
std::string HttpClient::EncodeForm(const FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += UrlEncode(name);
        out += '=';
        out += UrlEncode(value);
    }
    return out;
}

}  // namespace platform
