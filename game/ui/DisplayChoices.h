#pragma once
// The player's two display choices of the settings: larger text (every text grows while
// its place has room, so no layout breaks) and digits in the Eastern Arabic forms. They
// are kept on this device only and handed to the engine's drawing, which applies them
// to every text as it is drawn.
#include <string_view>

namespace engine {
class Engine;
}

class DisplayChoices {
public:
    DisplayChoices() = delete;

    static constexpr std::string_view LargerTextKey = "larger_text";
    static constexpr std::string_view EasternDigitsKey = "eastern_digits";
    // How much larger the larger text is.
    static constexpr float LargerTextScale = 1.2f;

    static bool LargerText();
    static bool EasternDigits();
    static void SetLargerText(engine::Engine& engine, bool on);
    static void SetEasternDigits(engine::Engine& engine, bool on);
    // Hands the stored choices to the engine (at start-up, and after each change).
    static void Apply(engine::Engine& engine);
};
