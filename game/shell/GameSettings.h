#pragma once
// The game's tunable numbers with their built-in defaults. One object per run, among the
// running engine's services (GameSettings::Get()), so every engine (each test builds its
// own) starts from the defaults; at start-up the backend's global settings overwrite
// them, and everything reads them at the moment it needs them.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class GameSettings {
public:
    // The running engine's settings; made with the defaults on first use.
    static GameSettings& Get();

    std::string ManualGameVersion = "0.1";
    int EasyQuestionTiming = 12;    // seconds
    int MediumQuestionTiming = 16;  // seconds
    int HardQuestionTiming = 21;    // seconds
    int VideoRewardGolds = 2;
    int InvitationGolds = 1;
    int InterstitialAdsShowInterval = 2;
    int DailyGiftGolds = 10;
    int PersonalChallengeFreeMatchesLimit = 5;
    int PersonalChallengePaiedPrice = 5;
    int OnlineQuestionsCount = 10;
    int GameInitialGolds = 40;
    int GoldsOnCastlePass = 20;
    int WaitTimeToPlayVSAI = 12;  // seconds
    float MinimumAIStrength = 30;  // percent
    float AIStrengthEffectByHardQuestions = 0.72f;
    float AIStrengthEffectByEasyQuestions = 1.72f;

    // The sixteen keys of the global-settings request, in the order they are sent. The
    // spellings are the backend's.
    static const std::array<std::string_view, 16>& GlobalSettingsKeys();
    // The keys comma-separated, as the request's Types.
    static std::string GlobalSettingsTypes();

    // Applies a reply's name/value texts. A key that is missing, empty or not a number
    // leaves its field as it was; values are taken without range limits.
    void ApplyGlobalSettings(std::span<const std::pair<std::string, std::string>> values);
    // Any name -> value map, such as the reply record's Values.
    template <class Map>
        requires requires(const Map& m) { m.begin()->second; }
    void ApplyGlobalSettings(const Map& values) {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const auto& [name, value] : values) pairs.emplace_back(name, value);
        ApplyGlobalSettings(std::span<const std::pair<std::string, std::string>>(pairs));
    }
};
