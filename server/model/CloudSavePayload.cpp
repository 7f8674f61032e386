#include "server/model/CloudSavePayload.h"

#include <array>
#include <nlohmann/json.hpp>

#include "server/Log.h"

namespace server {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::array<std::string_view, 4> kGroups{"int", "float", "bool", "string"};

bool IsGroup(std::string_view name) {
    for (auto g : kGroups)
        if (g == name) return true;
    return false;
}

}  // namespace

std::optional<std::string> CheckSavePayload(std::string_view text) {
    const Json payload = Json::parse(text, nullptr, false);
    if (payload.is_discarded()) return "Value is not JSON";
    if (!payload.is_object()) return "Value is not a JSON object";
    for (const auto& [name, group] : payload.items()) {
        if (!IsGroup(name)) return "Value has the unknown group \"" + name + "\"";
        if (!group.is_object()) return "the group \"" + name + "\" is not a JSON object";
        for (const auto& [key, value] : group.items()) {
            if (value.is_object() || value.is_array())
                return "the value of \"" + key + "\" in \"" + name + "\" is not a plain value";
        }
    }
    return std::nullopt;
}

std::string MergeSavePayload(const std::optional<std::string>& stored, std::string_view save) {
    Json merged = Json::object();
    if (stored) {
        merged = Json::parse(*stored, nullptr, false);
        if (!merged.is_object()) {
            Log::Error("a stored cloud save is not a JSON object; the new save replaces it");
            merged = Json::object();
        }
    }
    const Json incoming = Json::parse(save, nullptr, false);
    if (incoming.is_object()) {
        for (const auto& [name, group] : incoming.items()) {
            for (const auto& [key, value] : group.items()) {
                for (auto other : kGroups) {
                    if (other == name) continue;
                    auto it = merged.find(other);
                    if (it != merged.end()) it->erase(key);
                }
                merged[name][key] = value;
            }
        }
    }
    // Groups in their usual order, empty ones left out.
    Json out = Json::object();
    for (auto g : kGroups) {
        auto it = merged.find(g);
        if (it != merged.end() && it->is_object() && !it->empty()) out[std::string(g)] = *it;
    }
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace server
