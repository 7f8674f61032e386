#include "server/api/Replies.h"

#include <string>

namespace server {

Reply Success(const Json& fields) {
    if (fields.is_object() && !fields.contains("isError")) {
        // The same text as an object with "isError" put first, without copying the fields.
        std::string body = fields.dump();
        if (body.size() <= 2) return Reply{200, R"({"isError":false})"};
        body.replace(0, 1, R"({"isError":false,)");
        return Reply{200, std::move(body)};
    }
    Json out = Json::object();
    out["isError"] = false;
    for (const auto& [key, value] : fields.items()) out[key] = value;
    return Reply{200, out.dump()};
}

Reply Failure(std::string_view type, std::string_view parameter, std::string_view description,
              int status) {
    Json out = Json::object();
    out["isError"] = true;
    out["ErrorType"] = type;
    out["ErrorDescription"] = description;
    out["ErrorParameter"] = parameter;
    // Descriptions may quote what the caller sent; never let a bad byte stop the reply.
    return Reply{status, out.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

Reply Missing(std::string_view parameter) {
    return Failure(errors::kMissing, parameter, std::string(parameter) + " is required");
}

Reply Wrong(std::string_view parameter, std::string_view description) {
    return Failure(errors::kWrong, parameter, description);
}

Reply StorageFailure() {
    return Failure(errors::kServerError, "", "the service could not reach its storage", 500);
}

}  // namespace server
