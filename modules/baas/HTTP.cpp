/*
 * Sends a backend request through the shared HTTP client and puts the task that awaits its reply
 * on the module host. When StartOnHost returns false, sendToRemoteURL calls the callback itself
 * with a failure record.
 */
#include "modules/baas/HTTP.h"

#include "modules/core/TovaroManager.h"
#include "platform/Log.h"

namespace Tovaro {

platform::HttpTransferPtr HTTP::Start(SendMethods type, const std::string& url, const BaaS::Parameters& parameters) {
    auto& client = platform::HttpClient::Default();
    const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(TimeOut);
    if (type == SendMethods::GET) {
        const auto query = platform::HttpClient::EncodeForm(parameters.ToForm());
        // ToForm always puts its marker first, so the query is never empty: "x?v=1" becomes
        // "x?v=1&a=b" plus the fields.
        return client.Download(url + (url.find('?') == std::string::npos ? "?" : "&") + query, timeout);
    }
    return client.PostForm(url, parameters.ToForm(), timeout);
}

bool HTTP::StartOnHost(engine::Task<> task) {
    TovaroManager* host = TovaroManager::Instance();
    if (!host) {
        platform::Log::Error("Backend request not sent: no TovaroManager to run it on");
        return false;
    }
    return static_cast<bool>(host->StartTask(std::move(task)));
}

}  // namespace Tovaro
