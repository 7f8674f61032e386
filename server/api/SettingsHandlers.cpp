// The global settings the game fetches at start-up, before any login.
#include <algorithm>

#include "server/api/Auth.h"
#include "server/api/Endpoints.h"
#include "server/api/Replies.h"

namespace server {
namespace {

// Splits at commas, trims spaces and drops empty names: " a, ,b," gives "a" and "b".
std::vector<std::string> SplitNames(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        std::string_view name = text.substr(0, comma);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (!name.empty()) names.emplace_back(name);
        // The test for npos is needed: npos + 1 wraps to 0, so the last name would be read again
        // without end.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return names;
}

// The value of `name` in a list sorted by name.
const std::string* Find(const SettingList& settings, std::string_view name) {
    auto it = std::lower_bound(settings.begin(), settings.end(), name,
                               [](const auto& entry, std::string_view key) { return entry.first < key; });
    // lower_bound stops at the first name not less than the one sought, which may be a different,
    // later one, hence the comparison.
    return it != settings.end() && it->first == name ? &it->second : nullptr;
}

Reply GetGlobalSettings(const Request& request, ApiContext& context) {
    if (auto refusal = CheckGame(request, context)) return *refusal;
    auto snapshot = context.storage.SettingsSnapshot();
    if (!snapshot) return StorageFailure();
    // A reference into the snapshot, as are the pointers from Find, so the snapshot has to stay
    // alive until the reply is built.
    const SettingList& settings = **snapshot;

    // Without "Types" the reply lists every setting, which is what an operator checking
    // the service by hand wants to see.
    std::vector<std::string> names = SplitNames(request.FieldOr("Types"));
    if (names.empty()) {
        for (const auto& [name, value] : settings) names.push_back(name);
    }
    const auto ifNull = request.Field("ValueIfNull");
    Json entries = Json::array();
    const std::string* single = nullptr;
    for (const auto& name : names) {
        // A name that is not set gets the ValueIfNull text if one was sent, and is otherwise left
        // out of the reply.
        if (const std::string* value = Find(settings, name)) {
            entries.push_back(name + ":" + *value);
            single = value;
        } else if (ifNull) {
            entries.push_back(name + ":" + std::string(*ifNull));
            single = nullptr;
        }
    }
    Json out = Json::object();
    // One name in the list adds its bare value: "a" set to 5 gives Value "5" beside StringValues
    // ["a:5"]. With an entry present and `single` null, that entry came from ValueIfNull, so
    // ifNull holds a value here.
    if (names.size() == 1 && !entries.empty()) out["Value"] = single ? *single : std::string(*ifNull);
    out["StringValues"] = std::move(entries);
    return Success(out);
}

}  // namespace

void RegisterSettingsEndpoints(Router& router) { router.Add("global/settings.php", GetGlobalSettings); }

}  // namespace server
