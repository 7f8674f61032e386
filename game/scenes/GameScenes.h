#pragma once
// The one place that tells the engine which scenes this build has, and the templates of
// the persistent groups that start-up makes. The scene loader refuses any other name.
namespace engine {
class SceneManager;
}

class GameScenes {
public:
    GameScenes() = delete;
    // The scene the game opens with.
    static constexpr const char* First = "splash";
    static void RegisterAll(engine::SceneManager& scenes);
};
