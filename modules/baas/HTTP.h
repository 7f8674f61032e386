#pragma once
// The backend client's transport: every request is its own frame task on the module
// host, which outlives scene changes, so a request under way survives one. The reply is
// read into the expected record on the main thread and handed to the callback.
#include <chrono>
#include <functional>
#include <string>

#include "engine/HttpAwait.h"
#include "engine/Task.h"
#include "modules/baas/Parameters.h"
#include "modules/baas/ReplyReader.h"
#include "platform/HttpClient.h"

namespace Tovaro {

enum class SendMethods { GET = 0, POST = 1 };

class HTTP {
public:
    HTTP() = delete;

    template <class T>
    using ProcessserverApiCallback = std::function<void(T)>;

    static constexpr std::chrono::seconds TimeOut{12};

    template <BaaS::JsonRecord T>
    static void sendToRemoteURL(SendMethods type, std::string url, BaaS::Parameters parameters,
                                ProcessserverApiCallback<T> callback) {
        auto task = getRemoteValues<T>(type, url, std::move(parameters), callback);
        if (StartOnHost(std::move(task))) return;
        // Without the host nothing would ever answer; say so rather than stay silent.
        T record;
        record.isError = true;
        record.Error = BaaS::Error::ServiceNotAvailable;
        record.ErrorDescription = "no module host to run the request on";
        if (callback) callback(std::move(record));
    }

    template <BaaS::JsonRecord T>
    static engine::Task<> getRemoteValues(SendMethods type, std::string url, BaaS::Parameters parameters,
                                          ProcessserverApiCallback<T> callback) {
        platform::HttpResponse response = co_await Start(type, url, parameters);
        T record = BaaS::ReadReply<T>(response, url);
        if (callback) callback(std::move(record));
    }

private:
    // POST posts the form; GET, which no endpoint uses, sends the same fields as a query.
    static platform::HttpTransferPtr Start(SendMethods type, const std::string& url,
                                           const BaaS::Parameters& parameters);
    static bool StartOnHost(engine::Task<> task);
};

}  // namespace Tovaro
