#pragma once
// What a handler sees of one call and what it answers: the path below /api/ with the
// form fields in the order they were posted, and a status with the JSON body.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

struct Request {
    std::string path;  // below "/api/", e.g. "question/get.php"
    std::vector<std::pair<std::string, std::string>> fields;

    // The first field of that name; a repeated field cannot override an earlier one.
    std::optional<std::string_view> Field(std::string_view name) const {
        for (const auto& [key, value] : fields) {
            if (key == name) return std::string_view{value};
        }
        return std::nullopt;
    }
    // Absent and empty read alike: the client leaves out what it has no value for.
    std::string_view FieldOr(std::string_view name, std::string_view fallback = {}) const {
        auto v = Field(name);
        return v ? *v : fallback;
    }
};

struct Reply {
    Reply() = default;
    Reply(int status_, std::string body_, std::string contentType_ = {})
        : status(status_), body(std::move(body_)), contentType(std::move(contentType_)) {}
    int status = 200;
    std::string body;         // one JSON object, unless contentType says otherwise
    std::string contentType;  // empty: JSON
    std::int64_t retryAfterSeconds = 0;  // sent as Retry-After when above 0
};

}  // namespace server
