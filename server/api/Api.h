#pragma once
// The backend's request handling without any socket: from a parsed request (or from the
// raw method, target and body of an HTTP request) to the reply. The HTTP layer and the
// tests both go through here.
#include <string_view>

#include "server/api/ApiContext.h"
#include "server/api/Router.h"

namespace server {

inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;

class Api {
public:
    Api(Storage& storage, const QuestionBank& bank, ApiConfig config);

    Reply Handle(const Request& request);
    // Checks the method and the /api/ prefix and parses the form body first; every
    // refusal is a JSON error object.
    Reply HandleHttp(std::string_view method, std::string_view target, std::string_view body);

    Router& Routes() { return router_; }
    ApiContext& Context() { return context_; }

private:
    Router router_;
    ApiContext context_;
};

}  // namespace server
