/*
 * Converts single JSON values into record fields and words the problem when one has the wrong type
 * or range. The header's call operator looks up the key, and the field's C++ type picks the
 * ReadValue overload; arrays and nested records recurse through the same overloads. Failures go
 * through Fail, which fills problem_, and a filled problem_ makes the call operator skip the
 * remaining keys.
 */
#include "modules/baas/JsonFields.h"

#include <cmath>
#include <limits>

namespace Tovaro::BaaS {

JsonFields::JsonFields(const Json& object, std::string path) : object_(object), path_(std::move(path)) {}

std::string JsonFields::Where(std::string_view key) const {
    // Key "Id" under the path "Players[1]" gives "Players[1].Id"; with an empty path the key
    // stands alone.
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

void JsonFields::Fail(const std::string& where, std::string_view expected, const Json& value) {
    if (!problem_.empty()) return;
    problem_ = "\"" + where + "\" should be " + std::string(expected) + " but is " + value.type_name();
}

void JsonFields::ReadValue(const Json& v, bool& out, const std::string& where) {
    if (!v.is_boolean()) return Fail(where, "a boolean", v);
    out = v.get<bool>();
}

void JsonFields::ReadValue(const Json& v, int32_t& out, const std::string& where) {
    constexpr auto lo = static_cast<double>(std::numeric_limits<int32_t>::min());
    constexpr auto hi = static_cast<double>(std::numeric_limits<int32_t>::max());
    // The JSON parser stores non-negative integers as unsigned, so this branch takes the negative
    // ones and 3000000000 is refused in the next.
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        const auto n = v.get<int64_t>();
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
            return Fail(where, "a 32-bit integer", v);
        out = static_cast<int32_t>(n);
    } else if (v.is_number_unsigned()) {
        const auto n = v.get<uint64_t>();
        if (n > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            return Fail(where, "a 32-bit integer", v);
        out = static_cast<int32_t>(n);
    } else if (v.is_number_float()) {
        // Some writers send whole numbers as 12.0; anything with a fraction is not ours.
        const double d = v.get<double>();
        // 12.0 gives 12 and 12.5 is refused. The range test must come before the cast, which is
        // undefined for a double that int32_t cannot hold.
        if (!std::isfinite(d) || d != std::trunc(d) || d < lo || d > hi)
            return Fail(where, "a 32-bit integer", v);
        out = static_cast<int32_t>(d);
    } else {
        Fail(where, "a 32-bit integer", v);
    }
}

void JsonFields::ReadValue(const Json& v, float& out, const std::string& where) {
    if (!v.is_number()) return Fail(where, "a number", v);
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return Fail(where, "a number in float range", v);
    out = static_cast<float>(d);
}

void JsonFields::ReadValue(const Json& v, std::string& out, const std::string& where) {
    if (!v.is_string()) return Fail(where, "a string", v);
    out = v.get<std::string>();
}

void JsonFields::ReadValue(const Json& v, Error& out, const std::string& where) {
    int32_t n = 0;
    ReadValue(v, n, where);
    // A failed integer read must leave out as it was rather than store the 0 from n. Only the
    // 32-bit range is checked, so a number without an enumerator passes through.
    if (problem_.empty()) out = static_cast<Error>(n);
}

void JsonFields::ReadValue(const Json& v, Json& out, const std::string&) { out = v; }

}  // namespace Tovaro::BaaS
