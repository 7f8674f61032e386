#pragma once
// Turns what the transport got back into a result record of the expected type: transport
// failures, bodies that are no record of that shape, and the common mapping of the
// backend's error codes onto `Error`. A status code alone (404, 500) decides nothing:
// the body does.
#include <optional>
#include <string_view>

#include "modules/baas/Result.h"
#include "platform/HttpClient.h"

namespace Tovaro::BaaS {

namespace detail {
// Either the reply's JSON object, or the failure to report (filled into `failure`).
std::optional<Json> ParseReply(const platform::HttpResponse& response, std::string_view url,
                               result& failure);
void ReadFailed(result& failure, std::string_view typeName, const std::string& problem);
}  // namespace detail

// The rules every endpoint shares, applied to a record that says isError.
void ApplyCommonErrorRules(result& record);

template <JsonRecord T>
T ReadReply(const platform::HttpResponse& response, std::string_view url) {
    T record;
    auto body = detail::ParseReply(response, url, record);
    if (!body) return record;
    JsonFields fields(*body);
    record.Read(fields);
    if (!fields.Ok()) {
        // Whatever was read before the bad key is not to be trusted.
        T failed;
        detail::ReadFailed(failed, T::TypeName, fields.Problem());
        return failed;
    }
    ApplyCommonErrorRules(record);
    return record;
}

}  // namespace Tovaro::BaaS
