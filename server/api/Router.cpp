/*
 * Finds the handler registered for a request's path, runs it and turns an exception it throws into
 * a 500 reply. Handlers that return a reply run in place through RunNow; the others answer through
 * a ReplyDone. DispatchAsync serves both kinds, and Dispatch goes through it for the second kind,
 * blocking its thread until the reply is there. Registration changes handlers_ without a lock, so
 * it belongs before the first dispatch.
 */
#include "server/api/Router.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <memory>
#include <optional>

#include "server/Await.h"
#include "server/Log.h"
#include "server/api/Replies.h"

namespace server {

namespace {

Reply HandlerFailed() { return Failure(errors::kServerError, "", "the request could not be handled", 500); }

Reply RunNow(const Handler& handler, const Request& request, ApiContext& context) {
    try {
        return handler(request, context);
    } catch (const std::exception& e) {
        Log::Error("handler {} failed: {}", request.path, e.what());
    } catch (...) {
        Log::Error("handler {} failed", request.path);
    }
    return HandlerFailed();
}

}  // namespace

Reply WaitForReply(const std::function<void(ReplyDone)>& start) { return Await<Reply>(start); }

// Replaces the whole entry, so a path that changes from one kind of handler to the other keeps
// just the new one.
void Router::Add(std::string path, Handler handler) { handlers_[std::move(path)] = Entry{std::move(handler), {}}; }

void Router::AddAsync(std::string path, AsyncHandler handler) {
    handlers_[std::move(path)] = Entry{{}, std::move(handler)};
}

void Router::DispatchAsync(const Request& request, ApiContext& context, ReplyDone done) const {
    auto it = handlers_.find(request.path);
    if (it == handlers_.end())
        return done(Failure(errors::kNotFound, "", "no endpoint at /api/" + request.path, 404));
    const Entry& entry = it->second;
    if (entry.now) return done(RunNow(entry.now, request, context));
    // A handler that threw may or may not have handed `done` on already: it answers once.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto once = [answered, done = std::move(done)](Reply reply) {
        // exchange returns the old value: the first caller sees false and answers, later ones see
        // true and their reply is dropped. The flag is shared because std::function copies `once`,
        // and each copy has to see the same answer.
        if (!answered->exchange(true)) done(std::move(reply));
    };
    try {
        entry.later(request, context, once);
        return;
    } catch (const std::exception& e) {
        Log::Error("handler {} failed: {}", request.path, e.what());
    } catch (...) {
        Log::Error("handler {} failed", request.path);
    }
    once(HandlerFailed());
}

Reply Router::Dispatch(const Request& request, ApiContext& context) const {
    auto it = handlers_.find(request.path);
    if (it == handlers_.end())
        return Failure(errors::kNotFound, "", "no endpoint at /api/" + request.path, 404);
    const Entry& entry = it->second;
    if (!entry.now) {
        return WaitForReply([&](ReplyDone done) { DispatchAsync(request, context, std::move(done)); });
    }
    return RunNow(entry.now, request, context);
}

// The order is that of a hash map, so callers that need a fixed one have to sort.
std::vector<std::string> Router::Paths() const {
    std::vector<std::string> out;
    for (const auto& [path, handler] : handlers_) out.push_back(path);
    return out;
}

}  // namespace server
