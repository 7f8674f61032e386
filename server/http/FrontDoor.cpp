/*
 * Screens a request in two steps: SplitTarget cuts the target into path and query, and Admit turns
 * the method and body into form fields or a refusal.
 */
#include "server/http/FrontDoor.h"

#include "server/http/Utf8.h"

namespace server {

std::optional<Target> SplitTarget(std::string_view target, std::string_view prefix) {
    if (!IsValidUtf8(target) || target.substr(0, prefix.size()) != prefix) return std::nullopt;
    target.remove_prefix(prefix.size());
    const std::size_t q = target.find('?');
    if (q == std::string_view::npos) return Target{target, {}};
    return Target{target.substr(0, q), target.substr(q + 1)};
}

std::variant<FormFields, DoorRefusal> Admit(std::string_view method, Methods allowed, std::string_view body,
                                            std::size_t bodyLimit) {
    // A GET's body is not looked at, even against bodyLimit; where only POST is allowed, a GET
    // falls through to the next line and is refused as Kind::Method.
    if (method == "GET" && allowed == Methods::GetOrPost) return FormFields{};
    if (method != "POST") return DoorRefusal{DoorRefusal::Kind::Method, {}};
    if (body.size() > bodyLimit) return DoorRefusal{DoorRefusal::Kind::TooLarge, {}};
    auto parsed = ParseForm(body);
    if (auto* error = std::get_if<FormError>(&parsed)) return DoorRefusal{DoorRefusal::Kind::BadForm, *error};
    return std::move(std::get<FormFields>(parsed));
}

}  // namespace server
