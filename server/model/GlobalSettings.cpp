/*
 * Holds the table of settings the game knows, with their default values as text, and judges
 * whether a name and value may be stored. CheckSetting applies the general rules for names and
 * values first, then looks the name up in the table, whose `decimal` flag selects IsDecimal or
 * IsInteger. The code keeps no changing state.
 */
#include "server/model/GlobalSettings.h"

#include <array>
#include <charconv>

#include "server/http/Utf8.h"

namespace server {
namespace {

// A new row needs the size raised with it: too many rows do not compile, and too few would leave
// entries with empty names.
constexpr std::array<SettingDefault, 16> kDefaults{{
    {"EASY_QUESTION_TIMING", "12", false},
    {"MEDIUM_QUESTION_TIMING", "16", false},
    {"HARD_QUESTION_TIMING", "21", false},
    {"DAILY_GIFT_GOLDS", "10", false},
    {"PERSONAL_FREE_MATCHES_LIMIT", "5", false},
    {"INITIAL_GOLDS", "40", false},
    {"INTERSTATIAL_ADS_INTERVAL", "2", false},
    {"VIDEO_REWARD_GOLDS", "2", false},
    {"GOLDS_ON_PASS_CASTLE", "20", false},
    {"WAIT_TIME_BEFORE_AI", "12", false},
    {"MIN_AI_STRENGTH", "30", true},
    {"AI_STRENGTH_EFFECT_FOR_HARD_QUESTIONS", "0.72", true},
    {"AI_STRENGTH_EFFECT_FOR_EASY_QUESTIONS", "1.72", true},
    {"INVITATION_REWARD_GOLDS", "1", false},
    {"ONLINE_QUESTIONS_COUNT", "10", false},
    {"PERSONAL_CHALLENGE_PAIED_PRICE", "5", false},
}};

bool IsInteger(std::string_view v) {
    if (!v.empty() && v.front() == '-') v.remove_prefix(1);
    // Refuses a lone "-" as well as empty text.
    if (v.empty()) return false;
    long long out = 0;
    // from_chars stops at the first character it cannot use, so the end test refuses "12s"; a
    // number beyond the range of long long comes back as an error.
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return ec == std::errc{} && end == v.data() + v.size();
}

// The game reads "." as the decimal point and nothing else (no exponent, no comma).
bool IsDecimal(std::string_view v) {
    if (!v.empty() && v.front() == '-') v.remove_prefix(1);
    const std::size_t dot = v.find('.');
    // A whole number is a valid decimal too, so "1" is accepted where "0.72" is expected.
    if (dot == std::string_view::npos) return IsInteger(v);
    const auto whole = v.substr(0, dot);
    const auto frac = v.substr(dot + 1);
    auto digits = [](std::string_view s) {
        for (char c : s) {
            if (c < '0' || c > '9') return false;
        }
        return true;
    };
    // Digits are needed on both sides: "0.72" passes, ".5" and "5." do not, and "1.2.3" fails
    // because its second dot lands in `frac`.
    return !whole.empty() && !frac.empty() && digits(whole) && digits(frac);
}

}  // namespace

// The span refers to static data, so it stays valid for the whole run.
std::span<const SettingDefault> DefaultSettings() { return kDefaults; }

std::optional<std::string> CheckSetting(std::string_view name, std::string_view value) {
    if (name.empty() || name.size() > 64) return "a setting name has 1 to 64 characters";
    for (char c : name) {
        const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '_';
        if (!word) return "a setting name holds only letters, digits and '_'";
    }
    if (value.size() > 1024) return "a setting value has at most 1024 bytes";
    if (!IsValidUtf8(value) || HasControlCharacters(value))
        return "a setting value must be UTF-8 text without control characters";
    if (value.find(':') != std::string_view::npos || value.find(',') != std::string_view::npos)
        return "a setting value may not hold ':' or ','";
    // The comparison is exact, case included: "INITIAL_GOLDS" must hold a whole number, while
    // "initial_golds" is an unknown name and no number is asked of it.
    for (const auto& known : kDefaults) {
        if (known.name != name) continue;
        if (known.decimal && !IsDecimal(value))
            return std::string(name) + " takes a decimal number such as 0.72";
        if (!known.decimal && !IsInteger(value))
            return std::string(name) + " takes a whole number";
    }
    return std::nullopt;
}

}  // namespace server
