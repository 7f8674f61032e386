/*
 * Converts a JSON value to the type the caller wants by switching on the type it really holds.
 * Numbers convert directly, bools count as 1 or 0, and strings go through ParseNumber or the bool
 * word test. Null, arrays and objects read as zero or false, while ReadString gives arrays and
 * objects as JSON text.
 */
#include "modules/storage/JsonText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Tovaro::Storage::JsonText {

namespace {

using platform::Json;

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Folds ASCII letters only ('A' is 65, plus 32 is 97, 'a'), so the result does not
               // depend on the locale.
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
    // from_chars accepts a leading minus but not a plus, so "+5" needs its sign dropped to read 5.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    T out{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used: as an int, "12abc" and "1.5" give 0. So does "3000000000",
    // since quoted numbers out of range are not clamped.
    if (ec != std::errc{} || end != text.data() + text.size()) return T{};
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars also accepts "inf" and "nan"; both read as 0.
        if (!std::isfinite(out)) return T{};
    }
    return out;
}

int32_t ClampToInt(double d) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(d)) return 0;
    // Limits are tested before the cast because converting an out-of-range double is undefined.
    // Inside them the fraction is cut: 2.9 gives 2 and -2.9 gives -2.
    if (d >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (d <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}

}  // namespace

int32_t ReadInt(const Json& value) {
    switch (value.type()) {
    case Json::value_t::number_integer:
        return static_cast<int32_t>(std::clamp<int64_t>(value.get<int64_t>(), std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    case Json::value_t::number_unsigned:
        // Unsigned values have their own case so that those above the int64 range are clamped too:
        // 5000000000 gives 2147483647.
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
        // The text "0" is neither word and not empty, so it reads true, while a bare 0 reads
        // false.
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
    default: return platform::WriteJson(value);
    }
}

}  // namespace Tovaro::Storage::JsonText
