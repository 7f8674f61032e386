#pragma once
// The intro scene: the game's name, a castle drawn in panels and the start-up progress
// bar over everything, with the start-up driver and the intro's controller beside it.
namespace engine {
class Scene;
}

class IntroScene {
public:
    IntroScene() = delete;
    static constexpr const char* Name = "intro";
    // Above the header and footer (which start-up creates under it), below the loading
    // veil and the dialogs, so the retry question stays in reach.
    static constexpr int SortOrder = 80;
    static void Build(engine::Scene& scene);
};
