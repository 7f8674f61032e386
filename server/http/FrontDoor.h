#pragma once
// The checks every request passes before a handler sees it, the game's /api/ and the
// sandbox's /sandbox/ alike: the target under its prefix and in UTF-8, then the method,
// the body's size and its form encoding. Each service words the refusals its own way.
#include <cstddef>
#include <optional>
#include <string_view>
#include <variant>

#include "server/http/FormParser.h"

namespace server {

struct Target {
    std::string_view path;   // below the prefix, without the query
    std::string_view query;  // after '?', still percent-encoded
};

// nullopt when the target is not under `prefix` or is not UTF-8.
std::optional<Target> SplitTarget(std::string_view target, std::string_view prefix);

enum class Methods { PostOnly, GetOrPost };

struct DoorRefusal {
    enum class Kind { Method, TooLarge, BadForm } kind;
    FormError form;  // for BadForm
};

// A POST's form fields; a GET (where allowed) carries none.
std::variant<FormFields, DoorRefusal> Admit(std::string_view method, Methods allowed, std::string_view body,
                                            std::size_t bodyLimit);

}  // namespace server
