/*
 * Turns the backend's name/value texts into the numbers held by GameSettings. One static table
 * ties a backend key to the int or float member it sets. The request's key list is built from that
 * same table and a reply is applied by walking it, so a name without a row is ignored. A text has
 * to get through a strict parser first, and a rejected one leaves the member's present value.
 */
#include "game/shell/GameSettings.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/RunServices.h"

namespace {

std::string_view Trim(std::string_view s) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The whole text has to be one integer: " 12 " gives 12 after trimming, while "12s" and "12.5"
// stop the parse before the end and a number too big for int sets ec, so these give nullopt.
std::optional<int> ReadInt(std::string_view text) {
    text = Trim(text);
    // std::from_chars refuses a leading plus sign, so "+5" would be rejected without this.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Always "." as the decimal point, whatever the device's locale.
std::optional<float> ReadDecimal(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // std::from_chars accepts "inf" and "nan" as floats; isfinite keeps them out of the settings.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A row fills exactly one of the two member pointers and leaves the other null;
// ApplyGlobalSettings chooses the parser by that.
struct Setting {
    std::string_view key;
    int GameSettings::*intField;
    float GameSettings::*floatField;
};

const std::vector<Setting>& Settings() {
    static const std::vector<Setting> settings = {
        {"EASY_QUESTION_TIMING", &GameSettings::EasyQuestionTiming, nullptr},
        {"MEDIUM_QUESTION_TIMING", &GameSettings::MediumQuestionTiming, nullptr},
        {"HARD_QUESTION_TIMING", &GameSettings::HardQuestionTiming, nullptr},
        {"DAILY_GIFT_GOLDS", &GameSettings::DailyGiftGolds, nullptr},
        {"PERSONAL_FREE_MATCHES_LIMIT", &GameSettings::PersonalChallengeFreeMatchesLimit, nullptr},
        {"INITIAL_GOLDS", &GameSettings::GameInitialGolds, nullptr},
        {"INTERSTATIAL_ADS_INTERVAL", &GameSettings::InterstitialAdsShowInterval, nullptr},
        {"VIDEO_REWARD_GOLDS", &GameSettings::VideoRewardGolds, nullptr},
        {"GOLDS_ON_PASS_CASTLE", &GameSettings::GoldsOnCastlePass, nullptr},
        {"WAIT_TIME_BEFORE_AI", &GameSettings::WaitTimeToPlayVSAI, nullptr},
        {"MIN_AI_STRENGTH", nullptr, &GameSettings::MinimumAIStrength},
        {"AI_STRENGTH_EFFECT_FOR_HARD_QUESTIONS", nullptr, &GameSettings::AIStrengthEffectByHardQuestions},
        {"AI_STRENGTH_EFFECT_FOR_EASY_QUESTIONS", nullptr, &GameSettings::AIStrengthEffectByEasyQuestions},
        {"INVITATION_REWARD_GOLDS", &GameSettings::InvitationGolds, nullptr},
        {"ONLINE_QUESTIONS_COUNT", &GameSettings::OnlineQuestionsCount, nullptr},
        {"PERSONAL_CHALLENGE_PAIED_PRICE", &GameSettings::PersonalChallengePaiedPrice, nullptr},
    };
    return settings;
}

}  // namespace

const std::array<std::string_view, 16>& GameSettings::GlobalSettingsKeys() {
    static const std::array<std::string_view, 16> keys = [] {
        std::array<std::string_view, 16> k{};
        // The index is not bounds-checked, so the table needs at least 16 rows; a row after the
        // sixteenth would be applied from a reply but left out of the request.
        for (std::size_t i = 0; i < k.size(); ++i) k[i] = Settings()[i].key;
        return k;
    }();
    return keys;
}

std::string GameSettings::GlobalSettingsTypes() {
    std::string types;
    for (auto key : GlobalSettingsKeys()) {
        if (!types.empty()) types += ',';
        types += key;
    }
    return types;
}

GameSettings& GameSettings::Get() { return engine::RunService<GameSettings>(); }

void GameSettings::ApplyGlobalSettings(std::span<const std::pair<std::string, std::string>> values) {
    for (const Setting& s : Settings()) {
        // The last value given for a key wins, as it would in a map.
        const std::string* text = nullptr;
        for (auto& [name, value] : values)
            if (name == s.key) text = &value;
        // An empty last value hides an earlier one: "50" and then "" for INITIAL_GOLDS leaves
        // GameInitialGolds as it was.
        if (text == nullptr || text->empty()) continue;
        if (s.intField != nullptr) {
            if (auto v = ReadInt(*text)) this->*s.intField = *v;
        } else if (auto v = ReadDecimal(*text)) {
            this->*s.floatField = *v;
        }
    }
}
