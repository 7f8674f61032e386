#pragma once
// Builders of the two reply shapes every endpoint answers with: a success object with
// "isError" false and the result's fields, or a failure with the error code, the field
// it concerns and a readable description.
#include <nlohmann/json.hpp>
#include <string_view>

#include "server/api/Request.h"

namespace server {

using Json = nlohmann::ordered_json;

// Error codes the client knows (its error table keys on these texts).
namespace errors {
inline constexpr std::string_view kMissing = "missing";
inline constexpr std::string_view kWrong = "wrong";
inline constexpr std::string_view kDuplicate = "duplicate";
inline constexpr std::string_view kNotFound = "not_found";
inline constexpr std::string_view kTooLarge = "too_large";
inline constexpr std::string_view kServerError = "server_error";
inline constexpr std::string_view kTooManyRequests = "too_many_requests";
}  // namespace errors

// `fields` must be an object; "isError": false is put first.
Reply Success(const Json& fields = Json::object());
Reply Failure(std::string_view type, std::string_view parameter, std::string_view description,
              int status = 200);
Reply Missing(std::string_view parameter);
Reply Wrong(std::string_view parameter, std::string_view description);
Reply StorageFailure();

}  // namespace server
