#pragma once
// The backend's request handling without any socket: from a parsed request (or from the
// raw method, target and body of an HTTP request) to the reply. The HTTP layer and the
// tests both go through here.
#include <cstddef>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/api/ApiContext.h"
#include "server/model/Metrics.h"
#include "server/api/Router.h"

namespace server {

inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;

class Api {
public:
    // Answers from a fixed copy of `bank`.
    Api(Storage& storage, const QuestionBank& bank, ApiConfig config);
    // Answers from whatever bank the source serves at the time of each request.
    Api(Storage& storage, std::shared_ptr<QuestionBankSource> bank, ApiConfig config);

    Reply Handle(const Request& request);
    // Checks the method and the /api/ prefix, parses the form body and applies the rate
    // limits of the calling address first; every refusal is a JSON error object.
    Reply HandleHttp(std::string_view method, std::string_view target, std::string_view body,
                     std::string_view client = {});
    // HandleHttp for a caller that must not wait: `done` gets the reply, on this thread
    // before the call returns or later on a storage thread (see ReplyDone).
    void HandleHttpAsync(std::string_view method, std::string_view target, std::string_view body,
                         std::string_view client, ReplyDone done);

    // A service hosted beside the game's endpoints under its own path prefix (the sandbox
    // social network under /sandbox/). It gets the raw method, target and body. Mount
    // before the listener starts.
    using HttpService = std::function<Reply(std::string_view method, std::string_view target, std::string_view body)>;
    void Mount(std::string prefix, HttpService service, std::size_t bodyLimit);
    // The largest body a request to this target may carry.
    std::size_t BodyLimit(std::string_view target) const;
    std::size_t LargestBodyLimit() const;

    // The counters behind /metrics (every call through HandleHttp is counted).
    Metrics& GetMetrics() { return *metrics_; }
    // While draining, /healthz answers 503 so that the load balancer sends no more.
    void SetDraining(bool draining) { draining_ = draining; }
    // /healthz: 200 while serving, 503 while draining.
    Reply Health() const;

    Router& Routes() { return router_; }
    ApiContext& Context() { return context_; }

private:
    struct Mounted {
        std::string prefix;
        HttpService service;
        std::size_t bodyLimit;
    };
    const Mounted* MountFor(std::string_view target) const;

    Router router_;
    std::shared_ptr<QuestionBankSource> bank_;  // before the context that refers to it
    ApiContext context_;
    RequestThrottle throttle_;
    std::vector<Mounted> mounts_;
    std::unique_ptr<Metrics> metrics_;
    std::atomic<bool> draining_{false};
};

}  // namespace server
