#include "server/api/Router.h"

#include <exception>

#include "server/Log.h"
#include "server/api/Replies.h"

namespace server {

void Router::Add(std::string path, Handler handler) { handlers_[std::move(path)] = std::move(handler); }

Reply Router::Dispatch(const Request& request, ApiContext& context) const {
    auto it = handlers_.find(request.path);
    if (it == handlers_.end())
        return Failure(errors::kNotFound, "", "no endpoint at /api/" + request.path, 404);
    try {
        return it->second(request, context);
    } catch (const std::exception& e) {
        Log::Error("handler {} failed: {}", request.path, e.what());
    } catch (...) {
        Log::Error("handler {} failed", request.path);
    }
    return Failure(errors::kServerError, "", "the request could not be handled", 500);
}

std::vector<std::string> Router::Paths() const {
    std::vector<std::string> out;
    for (const auto& [path, handler] : handlers_) out.push_back(path);
    return out;
}

}  // namespace server
