#pragma once
// Builds the "map" scene: the tall scrolling map of the 15 castles with their nodes,
// the drifting clouds and the top bar that explains the mode.
namespace engine {
class Scene;
}

class MapScene {
public:
    MapScene() = delete;
    static constexpr int Groups = 3;
    static constexpr int PagesPerGroup = 5;
    static void Build(engine::Scene& scene);
};
