#include "modules/storage/JsonText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Tovaro::Storage::JsonText {

namespace {

using Json = nlohmann::ordered_json;

void AppendString(std::string& out, const std::string& s) {
    // The library's escaping; broken UTF-8 is replaced rather than thrown on.
    out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Append(std::string& out, const Json& v) {
    switch (v.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [name, member] : v.items()) {
            if (!first) out += ", ";
            first = false;
            AppendString(out, name);
            out += ':';
            Append(out, member);
        }
        out += '}';
        break;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& element : v) {
            if (!first) out += ", ";
            first = false;
            Append(out, element);
        }
        out += ']';
        break;
    }
    case Json::value_t::string: AppendString(out, v.get_ref<const std::string&>()); break;
    case Json::value_t::number_float: out += FloatText(static_cast<float>(v.get<double>())); break;
    case Json::value_t::discarded: out += "null"; break;
    default: out += v.dump(); break;  // integers, bools, null
    }
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

template <class T>
T ParseNumber(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    T out{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc{} || end != text.data() + text.size()) return T{};
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(out)) return T{};
    }
    return out;
}

int32_t ClampToInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (d <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}

}  // namespace

std::string Write(const Json& value) {
    std::string out;
    Append(out, value);
    return out;
}

std::string FloatText(float value) {
    // JSON has no NaN or infinity; a bare "nan" would make the whole text unreadable.
    if (!std::isfinite(value)) return "0";
    std::array<char, 32> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::general, 7);
    if (ec != std::errc{}) return "0";
    return std::string(buf.data(), end);
}

std::optional<Json> Parse(std::string_view text) {
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

int32_t ReadInt(const Json& value) {
    switch (value.type()) {
    case Json::value_t::number_integer:
        return static_cast<int32_t>(std::clamp<int64_t>(value.get<int64_t>(), std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    case Json::value_t::number_unsigned:
        return static_cast<int32_t>(std::min<uint64_t>(value.get<uint64_t>(), std::numeric_limits<int32_t>::max()));
    case Json::value_t::number_float: return ClampToInt(value.get<double>());
    case Json::value_t::boolean: return value.get<bool>() ? 1 : 0;
    case Json::value_t::string: return ParseNumber<int32_t>(value.get_ref<const std::string&>());
    default: return 0;
    }
}

float ReadFloat(const Json& value) {
    switch (value.type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return static_cast<float>(value.get<double>());
    case Json::value_t::boolean: return value.get<bool>() ? 1.0f : 0.0f;
    case Json::value_t::string: return ParseNumber<float>(value.get_ref<const std::string&>());
    default: return 0.0f;
    }
}

bool ReadBool(const Json& value) {
    switch (value.type()) {
    case Json::value_t::boolean: return value.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return value.get<double>() != 0.0;
    case Json::value_t::string: {
        const auto& s = value.get_ref<const std::string&>();
        if (EqualsNoCase(s, "true")) return true;
        if (EqualsNoCase(s, "false")) return false;
        return !s.empty();
    }
    default: return false;
    }
}

std::string ReadString(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string: return value.get<std::string>();
    case Json::value_t::null:
    case Json::value_t::discarded: return {};
    default: return Write(value);
    }
}

}  // namespace Tovaro::Storage::JsonText
