/*
 * Turns the raw method, target and body of an HTTP request into a reply. A target is tried as the
 * health check, then as a mounted service, then as an endpoint under /api/; only that last kind
 * passes the body check, the throttle and the metrics here. The blocking and the non-blocking
 * entry share this one path, while Handle gives a parsed request straight to the router. The mount
 * list is read without a lock, so mounting has to end before requests arrive.
 */
#include "server/api/Api.h"

#include <algorithm>
#include <chrono>
#include <variant>

#include "server/api/Endpoints.h"
#include "server/api/Replies.h"
#include "server/http/FrontDoor.h"
#include "server/model/MemoryRoomStore.h"

namespace server {

Api::Api(Storage& storage, const QuestionBank& bank, ApiConfig config)
    : Api(storage, std::make_shared<QuestionBankSource>(bank), std::move(config)) {}

// Members are built in declaration order: bank_ comes before context_, which keeps a reference to
// what it points at, and throttle_ reads its limits from context_.config because config has been
// moved from by then.
Api::Api(Storage& storage, std::shared_ptr<QuestionBankSource> bank, ApiConfig config)
    : bank_(std::move(bank)),
      context_{storage, *bank_, std::move(config), [] {
                   return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                                        std::chrono::system_clock::now().time_since_epoch())
                                                        .count());
               },
               nullptr},
      throttle_(context_.config.limits) {
    context_.rooms = context_.config.sharedRooms ? context_.config.sharedRooms
                                                 : std::make_shared<MemoryRoomStore>(context_.config.rooms);
    if (context_.config.sharedActivity) context_.activity = std::make_shared<ActivityTracker>(context_.config.sharedActivity);
    RegisterEndpoints(router_);
    // Has to follow the registration, since the metrics are built from the paths the router knows
    // at this moment.
    metrics_ = std::make_unique<Metrics>(router_.Paths());
}

Reply Api::Health() const {
    if (draining_) return Reply(503, R"({"status":"draining"})");
    return Reply(200, R"({"status":"ok"})");
}

Reply Api::Handle(const Request& request) { return router_.Dispatch(request, context_); }

void Api::Mount(std::string prefix, HttpService service, std::size_t bodyLimit) {
    mounts_.push_back({std::move(prefix), std::move(service), bodyLimit});
}

// The longest prefix wins, so a service can live below another's ("/sandbox/push/").
const Api::Mounted* Api::MountFor(std::string_view target) const {
    const Mounted* best = nullptr;
    // For "/sandbox/push/x" both "/sandbox/" (9 characters) and "/sandbox/push/" (14) match, and
    // 14 wins. A target shorter than a prefix just compares unequal, because substr stops at its
    // end.
    for (const auto& m : mounts_)
        if (target.substr(0, m.prefix.size()) == m.prefix && (!best || m.prefix.size() > best->prefix.size()))
            best = &m;
    return best;
}

std::size_t Api::BodyLimit(std::string_view target) const {
    const Mounted* m = MountFor(target);
    return m ? m->bodyLimit : kMaxBodyBytes;
}

std::size_t Api::LargestBodyLimit() const {
    // Starts from the endpoints' own limit, so mounts with smaller limits can't lower the result.
    std::size_t largest = kMaxBodyBytes;
    for (const auto& m : mounts_) largest = std::max(largest, m.bodyLimit);
    return largest;
}

Reply Api::HandleHttp(std::string_view method, std::string_view target, std::string_view body,
                      std::string_view client) {
    return WaitForReply([&](ReplyDone done) { HandleHttpAsync(method, target, body, client, std::move(done)); });
}

void Api::HandleHttpAsync(std::string_view method, std::string_view target, std::string_view body,
                          std::string_view client, ReplyDone done) {
    if (target == "/healthz") return done(Health());
    // The service runs on this thread, and its reply is neither throttled nor counted here.
    if (const Mounted* m = MountFor(target)) return done(m->service(method, target, body));
    const auto split = SplitTarget(target, "/api/");
    if (!split)
        return done(Failure(errors::kNotFound, "", "no endpoint at this path; the service lives under /api/", 404));
    const std::string_view path = split->path;
    // Tested before the method and body, so an unknown path gets 404 whatever it carries.
    if (!router_.Has(path))
        return done(Failure(errors::kNotFound, "", "no endpoint at /api/" + std::string(path), 404));
    auto admitted = Admit(method, Methods::PostOnly, body, kMaxBodyBytes);
    if (auto* refused = std::get_if<DoorRefusal>(&admitted)) {
        if (refused->kind == DoorRefusal::Kind::Method)
            return done(Failure(errors::kWrong, "", "endpoints answer form posts (POST) only", 405));
        if (refused->kind == DoorRefusal::Kind::TooLarge)
            return done(Failure(errors::kTooLarge, "", "the request body is larger than 64 KiB", 413));
        std::string text = refused->form.problem;
        if (!refused->form.field.empty()) text += " in field " + refused->form.field;
        return done(Failure(errors::kWrong, refused->form.field, text, 400));
    }
    // Kept until the reply: Settle reads it then.
    auto request = std::make_shared<Request>();
    // Copied, because the caller's views may be gone when a later reply arrives.
    request->path = std::string(path);
    request->fields = std::move(std::get<FormFields>(admitted));
    const auto started = std::chrono::steady_clock::now();
    // A throttled call counts as failed with zero duration and never reaches Settle.
    if (auto refusal = throttle_.Admit(*request, client)) {
        metrics_->Request(path, true, 0);
        return done(std::move(*refusal));
    }
    // The callback holds `this`, so the Api must outlive every request under way; the shared
    // request and the client copy live as long as the callback.
    router_.DispatchAsync(*request, context_,
                          [this, request, client = std::string(client), started, done = std::move(done)](Reply reply) {
                              // Settle and the metrics need the reply intact, so both come before
                              // it is moved into done.
                              throttle_.Settle(*request, client, reply);
                              // Handlers answer most failures with status 200 and "isError"
                              // true, their first key.
                              const bool failed =
                                  reply.status >= 400 || reply.body.rfind(R"({"isError":true)", 0) == 0;
                              metrics_->Request(request->path, failed,
                                                std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                                              started)
                                                    .count());
                              done(std::move(reply));
                          });
}

}  // namespace server
