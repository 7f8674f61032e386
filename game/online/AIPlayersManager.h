#pragma once
// The display names the simulated opponent plays under: people's first names and
// nicknames, or a guest with a number.
#include <array>
#include <string>
#include <string_view>

namespace engine {
class Random;
}

class AIPlayersManager {
public:
    AIPlayersManager() = delete;

    static constexpr std::string_view GuestPrefix = "زائر ";
    static constexpr int GuestNumberMin = 350;
    static constexpr int GuestNumberMax = 9998;
    // The last entry is never drawn.
    static const std::array<std::string_view, 37> RandomNames;

    // A name from the list three times in four, else a numbered guest.
    static std::string GetRandomName(engine::Random& random);
};
