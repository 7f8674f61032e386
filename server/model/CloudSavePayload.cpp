/*
 * Checks a save sent by a client and merges it into the payload already stored. CheckSavePayload
 * parses the text once, noting repeated names on the way, and then tests groups and values.
 * MergeSavePayload parses both texts again without repeating those checks, so it relies on both
 * having passed them. kGroups is shared by the two: it decides which groups are allowed and in
 * what order they are written.
 */
#include "server/model/CloudSavePayload.h"
#include "server/model/ClientJson.h"

#include <array>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>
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

// The game keeps its whole numbers in 32 bits; 1.5 or 1.2e29 would not come back as sent.
bool IsPlayerInt(const Json& value) {
    // Unsigned has to come first: is_number_integer is true for it as well, and
    // 18446744073709551615 read as a signed 64-bit number would be -1 and pass.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max();
    if (value.is_number_integer()) return value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                                          value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
    return false;
}

}  // namespace

std::optional<std::string> CheckSavePayload(std::string_view text) {
    // The parser keeps only the last of a repeated name, silently: find repeats first.
    std::vector<std::set<std::string>> names;
    std::optional<std::string> repeated;
    // `names` is a stack with one set for each object now open, so a name counts as repeated
    // within its own object only. {"int":{"a":1,"a":2}} reports "a", while "a" in both "int" and
    // "bool" does not.
    const Json::parser_callback_t spotRepeats = [&](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) names.emplace_back();
        if (event == Json::parse_event_t::object_end && !names.empty()) names.pop_back();
        if (event == Json::parse_event_t::key && !names.empty() && !repeated &&
            !names.back().insert(parsed.get<std::string>()).second)
            repeated = parsed.get<std::string>();
        // Returning true keeps the parsed value; false would drop it from the result.
        return true;
    };
    const Json payload = ParseClientJson(text, spotRepeats);
    if (payload.is_discarded()) return "Value is not JSON";
    if (!payload.is_object()) return "Value is not a JSON object";
    if (repeated) return "Value names \"" + *repeated + "\" twice";
    for (const auto& [name, group] : payload.items()) {
        if (!IsGroup(name)) return "Value has the unknown group \"" + name + "\"";
        if (!group.is_object()) return "the group \"" + name + "\" is not a JSON object";
        for (const auto& [key, value] : group.items()) {
            if (value.is_object() || value.is_array())
                return "the value of \"" + key + "\" in \"" + name + "\" is not a plain value";
            if (name == "int" && !IsPlayerInt(value))
                return "the value of \"" + key + "\" in \"int\" is not a whole number of 32 bits";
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
                // Takes the key out of the other groups before it is set: stored {"int":{"a":1}}
                // with the save {"float":{"a":1.5}} gives {"float":{"a":1.5}}. If one save has the
                // key in two groups, the later group wins. Erasing by key throws on anything but
                // an object, hence the need for checked input.
                for (auto other : kGroups) {
                    if (other == name) continue;
                    auto it = merged.find(other);
                    if (it != merged.end()) it->erase(key);
                }
                // Creates the group if the stored payload lacks it.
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
    // Invalid UTF-8 inside a string is written as the replacement character; the default handler
    // would throw.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace server
