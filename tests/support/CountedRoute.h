#pragma once
// One path of a backend in this process, counted as the backend gets its requests: the
// first `failing` of them are answered with a storage failure, the rest by the real
// endpoint. The path stays replaced until server::RegisterEndpoints puts the real ones
// back (a suite-wide backend must do that after each test).
#include <atomic>
#include <memory>
#include <string>

#include "server/api/Api.h"
#include "server/api/Endpoints.h"
#include "server/api/Replies.h"

namespace testsupport {

struct CountedRoute {
    std::atomic<int> calls{0};
    std::atomic<int> failing{0};
};

inline std::shared_ptr<CountedRoute> CountRequests(server::Api& api, const std::string& path, int failing = 0) {
    auto route = std::make_shared<CountedRoute>();
    route->failing = failing;
    auto real = std::make_shared<server::Router>();
    server::RegisterEndpoints(*real);
    api.Routes().Add(path, [real, route](const server::Request& r, server::ApiContext& c) {
        ++route->calls;
        if (route->failing.fetch_sub(1) > 0) return server::StorageFailure();
        return real->Dispatch(r, c);
    });
    return route;
}

}  // namespace testsupport
