#pragma once
// The registry of endpoints by path. Each group of endpoints adds its handlers in its
// own file's Register function (listed in Endpoints.cpp); a path nobody registered
// answers a JSON "not_found" error.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/api/ApiContext.h"
#include "server/api/Request.h"
#include "server/model/StringHash.h"

namespace server {

using Handler = std::function<Reply(const Request&, ApiContext&)>;
// Gets a handler's reply once: on the calling thread before the handler returns, or later
// on the thread that finished the handler's storage work.
using ReplyDone = std::function<void(Reply)>;
// A handler that may hand its work to storage and answer when that is done, so that its
// caller can go on with other requests meanwhile. It calls `done` exactly once; what it
// needs of the request after it returned it copies first.
using AsyncHandler = std::function<void(const Request&, ApiContext&, ReplyDone done)>;

// Starts an asynchronous call with a ReplyDone and waits on this thread for its reply.
Reply WaitForReply(const std::function<void(ReplyDone)>& start);

class Router {
public:
    // Replaces any handler already registered for the path.
    void Add(std::string path, Handler handler);
    void AddAsync(std::string path, AsyncHandler handler);
    bool Has(std::string_view path) const { return handlers_.find(path) != handlers_.end(); }
    std::vector<std::string> Paths() const;
    // Runs the path's handler and waits for its reply; never throws (a library exception
    // becomes a 500 reply).
    Reply Dispatch(const Request& request, ApiContext& context) const;
    // Runs the path's handler; `done` gets the reply as AsyncHandler says.
    void DispatchAsync(const Request& request, ApiContext& context, ReplyDone done) const;

private:
    struct Entry {
        Handler now;         // one of the two is set
        AsyncHandler later;
    };
    std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> handlers_;
};

}  // namespace server
