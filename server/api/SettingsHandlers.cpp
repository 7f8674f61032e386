// The global settings the game fetches at start-up, before any login.
#include <unordered_map>

#include "server/api/Auth.h"
#include "server/api/Endpoints.h"
#include "server/api/Replies.h"

namespace server {
namespace {

std::vector<std::string> SplitNames(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        std::string_view name = text.substr(0, comma);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (!name.empty()) names.emplace_back(name);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return names;
}

Reply GetGlobalSettings(const Request& request, ApiContext& context) {
    if (auto refusal = CheckGame(request, context)) return *refusal;
    auto settings = context.storage.ListSettings();
    if (!settings) return StorageFailure();
    std::unordered_map<std::string, std::string> values(settings->begin(), settings->end());

    // Without "Types" the reply lists every setting, which is what an operator checking
    // the service by hand wants to see.
    std::vector<std::string> names = SplitNames(request.FieldOr("Types"));
    if (names.empty()) {
        for (const auto& [name, value] : *settings) names.push_back(name);
    }
    const auto ifNull = request.Field("ValueIfNull");
    Json entries = Json::array();
    std::optional<std::string> single;
    for (const auto& name : names) {
        auto it = values.find(name);
        if (it != values.end()) {
            entries.push_back(name + ":" + it->second);
            single = it->second;
        } else if (ifNull) {
            entries.push_back(name + ":" + std::string(*ifNull));
            single = std::string(*ifNull);
        }
    }
    Json out = Json::object();
    if (names.size() == 1 && single) out["Value"] = *single;
    out["StringValues"] = std::move(entries);
    return Success(out);
}

}  // namespace

void RegisterSettingsEndpoints(Router& router) { router.Add("global/settings.php", GetGlobalSettings); }

}  // namespace server
