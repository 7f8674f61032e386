#pragma once
// The game's tunable numbers with their built-in defaults. At start-up the backend's
// global settings overwrite them; everything reads them at the moment it needs them.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class GameSettings {
public:
    GameSettings() = delete;

    static inline std::string ManualGameVersion = "0.1";
    static inline int EasyQuestionTiming = 12;    // seconds
    static inline int MediumQuestionTiming = 16;  // seconds
    static inline int HardQuestionTiming = 21;    // seconds
    static inline int VideoRewardGolds = 2;
    static inline int InvitationGolds = 1;
    static inline int InterstitialAdsShowInterval = 2;
    static inline int DailyGiftGolds = 10;
    static inline int PersonalChallengeFreeMatchesLimit = 5;
    static inline int PersonalChallengePaiedPrice = 5;
    static inline int OnlineQuestionsCount = 10;
    static inline int GameInitialGolds = 40;
    static inline int GoldsOnCastlePass = 20;
    static inline int WaitTimeToPlayVSAI = 12;  // seconds
    static inline float MinimumAIStrength = 30;  // percent
    static inline float AIStrengthEffectByHardQuestions = 0.72f;
    static inline float AIStrengthEffectByEasyQuestions = 1.72f;

    // The sixteen keys of the global-settings request, in the order they are sent. The
    // spellings are the backend's.
    static const std::array<std::string_view, 16>& GlobalSettingsKeys();
    // The keys comma-separated, as the request's Types.
    static std::string GlobalSettingsTypes();

    // Applies a reply's name/value texts. A key that is missing, empty or not a number
    // leaves its field as it was; values are taken without range limits.
    static void ApplyGlobalSettings(std::span<const std::pair<std::string, std::string>> values);
    // Any name -> value map, such as the reply record's Values.
    template <class Map>
        requires requires(const Map& m) { m.begin()->second; }
    static void ApplyGlobalSettings(const Map& values) {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const auto& [name, value] : values) pairs.emplace_back(name, value);
        ApplyGlobalSettings(std::span<const std::pair<std::string, std::string>>(pairs));
    }

    // Back to the built-in defaults (tests).
    static void ResetToDefaults();
};
