/*
 * Turns typed values into the cloud save's JSON text and back. Writing sorts them into groups
 * named after their type, each an object of keys and values; reading walks the groups and converts
 * each member to its group's type. A fault in the structure refuses the whole text, while a number
 * that does not parse just reads 0. GroupName serves both directions, so the names written are the
 * names accepted.
 */
#include "modules/storage/SavePayload.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/Json.h"

namespace Tovaro::Storage {

namespace {

// Sets the order of groups in the payload and is also the list GroupType searches: a type left out
// would be neither written nor recognised.
constexpr std::array<StackType, 4> kGroupOrder{StackType::Int, StackType::Float, StackType::Bool,
                                               StackType::String};

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    // For "  12\n" first is 2 and last is 3, so two characters are kept.
    return text.substr(first, last - first + 1);
}

bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// What a value says as text: a string as it is, anything else as its JSON text.
std::string ValueText(const platform::Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return {};
    return platform::WriteJson(v);
}

PayloadValue ReadValue(StackType type, const std::string& key, const platform::Json& v) {
    PayloadValue out;
    out.Type = type;
    out.Key = key;
    switch (type) {
    // Goes through text, so 5 and "5" both read 5. A bare 1.5, true or 3000000000 does not parse
    // as an int32 and reads 0.
    case StackType::Int: out.Value = PayloadInt(ValueText(v)); break;
    case StackType::Float:
        if (v.is_number()) {
            const double d = v.get<double>();
            // Checked before narrowing, since a double such as 1e39 does not fit a float; it reads
            // 0.
            out.Value = std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()
                            ? static_cast<float>(d)
                            : 0.0f;
        } else {
            out.Value = PayloadFloat(ValueText(v));
        }
        break;
    case StackType::Bool: out.Value = v.is_boolean() ? v.get<bool>() : PayloadBool(ValueText(v)); break;
    case StackType::String: out.Value = ValueText(v); break;
    }
    return out;
}

}  // namespace

std::string_view GroupName(StackType type) {
    switch (type) {
    case StackType::Int: return "int";
    case StackType::Float: return "float";
    case StackType::Bool: return "bool";
    // Strings share the return after the switch, so every path yields a name.
    case StackType::String: break;
    }
    return "string";
}

std::optional<StackType> GroupType(std::string_view name) {
    // The match is exact, letter case included: "int" is found, "Int" is not.
    for (StackType t : kGroupOrder)
        if (GroupName(t) == name) return t;
    return std::nullopt;
}

std::string WriteSavePayload(const std::vector<PayloadValue>& values) {
    platform::Json payload = platform::Json::object();
    for (StackType type : kGroupOrder) {
        platform::Json group = platform::Json::object();
        // The list is scanned once per group. When a key occurs twice with one type, the later
        // value wins; the same key under two types is written in both groups.
        for (const auto& v : values) {
            if (v.Type != type) continue;
            // The group comes from Type but the JSON form from what the variant holds, so the two
            // must agree.
            std::visit([&](const auto& value) { group[v.Key] = value; }, v.Value);
        }
        // Empty groups are left out: an int coins of 5 and a bool a of true give
        // {"int":{"coins":5}, "bool":{"a":true}}, and no values give {}.
        if (!group.empty()) payload[std::string(GroupName(type))] = std::move(group);
    }
    // The default format: ", " between members and floats as their 32-bit texts.
    return platform::WriteJson(payload);
}

PayloadReadResult ReadSavePayload(std::string_view text) {
    PayloadReadResult result;
    // Drops values already collected from earlier groups, so a refused text never hands back part
    // of its data.
    auto refuse = [&](BaaS::Error error, std::string problem) {
        result.Values.clear();
        result.Error = error;
        result.Problem = std::move(problem);
        return result;
    };
    // Blank text and a bare null count as missing data; text that is there but has the wrong shape
    // counts as wrong data. An empty object is accepted and gives no values.
    if (Trim(text).empty()) return refuse(BaaS::Error::MissingData, "no text");
    std::string parseError;
    auto parsed = platform::ParseJson(text, &parseError);
    if (!parsed) return refuse(BaaS::Error::WrongDataPassed, parseError);
    if (parsed->is_null()) return refuse(BaaS::Error::MissingData, "the text holds null");
    if (!parsed->is_object()) return refuse(BaaS::Error::WrongDataPassed, "the text is no JSON object");
    for (const auto& [name, group] : parsed->items()) {
        const auto type = GroupType(name);
        if (!type) return refuse(BaaS::Error::WrongDataPassed, "unknown group \"" + name + "\"");
        if (!group.is_object())
            return refuse(BaaS::Error::WrongDataPassed, "group \"" + name + "\" is no JSON object");
        for (const auto& [key, value] : group.items()) result.Values.push_back(ReadValue(*type, key, value));
    }
    return result;
}

int32_t PayloadInt(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters or an overflow give 0, not the part that did parse: "12x" reads 0.
    if (ec != std::errc{} || end != text.data() + text.size()) return 0;
    return value;
}

float PayloadFloat(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The finite test is needed because from_chars accepts "inf" and "nan".
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return 0;
    return value;
}

bool PayloadBool(std::string_view text) {
    if (IEquals(text, "true")) return true;
    if (IEquals(text, "false")) return false;
    // Unlike the number readers this does not trim, so a single space counts as true.
    return !text.empty();
}

}  // namespace Tovaro::Storage
