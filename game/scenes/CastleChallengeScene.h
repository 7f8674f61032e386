#pragma once
// Builds the "castle_challange" scene: the castle's intro with its countdown, the quiz
// screen over the castle's land, and the finish panel with the gold won or lost.
namespace engine {
class Scene;
}

class CastleChallengeScene {
public:
    CastleChallengeScene() = delete;
    static void Build(engine::Scene& scene);
};
