#pragma once
// The first scene: the game's name on the night-blue ground for the one frame it takes
// to hand over to the intro scene.
namespace engine {
class Scene;
}

class SplashScene {
public:
    SplashScene() = delete;
    static constexpr const char* Name = "splash";
    static void Build(engine::Scene& scene);
};
