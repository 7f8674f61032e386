#pragma once
// The registry of endpoints by path. Each group of endpoints adds its handlers in its
// own file's Register function (listed in Endpoints.cpp); a path nobody registered
// answers a JSON "not_found" error.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/api/ApiContext.h"
#include "server/api/Request.h"

namespace server {

using Handler = std::function<Reply(const Request&, ApiContext&)>;

class Router {
public:
    // Replaces any handler already registered for the path.
    void Add(std::string path, Handler handler);
    bool Has(const std::string& path) const { return handlers_.count(path) > 0; }
    std::vector<std::string> Paths() const;
    // Runs the path's handler; never throws (a library exception becomes a 500 reply).
    Reply Dispatch(const Request& request, ApiContext& context) const;

private:
    std::unordered_map<std::string, Handler> handlers_;
};

}  // namespace server
