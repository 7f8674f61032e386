#pragma once
// The map's ambient loops, one for each landscape of the path, synthesised here (wind,
// birds, cicadas, a canyon's eagle and drips, owls in the pines) when a place first
// needs its loop and kept for the run by the engine.
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace engine {
class Engine;
}

class MapSounds {
public:
    static constexpr std::array<std::string_view, 5> Names = {"map_meadow", "map_olives", "map_desert", "map_canyon",
                                                              "map_pines"};
    // Seconds of every loop; each note ends inside it, so it repeats without a seam.
    static constexpr double LoopLength = 8;

    // The running engine's (made on first use), or null without an engine.
    static MapSounds* Current();
    static MapSounds& Of(engine::Engine& engine);

    // The loop of the landscape that covers the given pages (0 .. Names.size() - 1).
    static std::string_view ForLandscape(int landscape);
    // The clip by name, rendered on first use; null for a name that is not a map sound.
    engine::AudioClipRef Get(std::string_view name);
    // Renders a loop without keeping it.
    static engine::AudioClipRef Render(std::string_view name);

private:
    std::map<std::string, engine::AudioClipRef, std::less<>> clips_;
};
