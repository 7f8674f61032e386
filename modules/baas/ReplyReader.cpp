/*
 * Sorts a raw HTTP response into either a JSON object to read or a filled-in failure record.
 * ReadReply calls ParseReply first and reads the object into its record; then it calls ReadFailed
 * if a field did not fit, or ApplyCommonErrorRules if all did. Failures found here go through
 * Fail, which sets isError, so a caller tests the same flag as for the backend's own errors.
 */
#include "modules/baas/ReplyReader.h"

#include <string>

#include "platform/Log.h"

namespace Tovaro::BaaS {

namespace {

void Fail(result& record, Error error, std::string description) {
    record.isError = true;
    record.Error = error;
    record.ErrorDescription = std::move(description);
}

bool Blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

namespace detail {

std::optional<Json> ParseReply(const platform::HttpResponse& response, std::string_view url,
                               result& failure) {
    // A 400 still brings the backend's own error object, so only then is the body read.
    if (!response.error.empty() && response.status != 400) {
        platform::Log::Error("{}: {}\n{}", response.status, response.error, url);
        // Status 0 is reported as a connection problem; another failed status, such as 503, as an
        // unavailable service.
        Fail(failure, response.status == 0 ? Error::InternetConnection : Error::ServiceNotAvailable,
             response.error);
        return std::nullopt;
    }
    if (Blank(response.body)) {
        Fail(failure, Error::ServiceNotAvailable, response.body);
        return std::nullopt;
    }
    Json body;
    try {
        body = Json::parse(response.body);
    } catch (const std::exception& e) {
        platform::Log::Warning("Reply from {} is not JSON: {}", url, e.what());
        Fail(failure, Error::ServiceNotAvailable, e.what());
        return std::nullopt;
    }
    if (!body.is_object()) {
        // "null", a bare number or an array: no record comes out of it.
        Fail(failure, Error::ServiceNotAvailable, response.body);
        return std::nullopt;
    }
    return body;
}

void ReadFailed(result& failure, std::string_view typeName, const std::string& problem) {
    platform::Log::Warning("Reply is no {}: {}", typeName, problem);
    Fail(failure, Error::ServiceNotAvailable, problem);
}

}  // namespace detail

void ApplyCommonErrorRules(result& record) {
    if (!record.isError) return;
    // An ErrorType other than these two keeps the Error already in the record. "wrong" with the
    // parameter "Token" gives InvalidToken, with "Rank" WrongDataPassed.
    if (record.ErrorType == "missing")
        record.Error = Error::MissingData;
    else if (record.ErrorType == "wrong")
        record.Error = record.ErrorParameter == "Token" ? Error::InvalidToken : Error::WrongDataPassed;
}

}  // namespace Tovaro::BaaS
