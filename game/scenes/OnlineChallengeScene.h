#pragma once
// Builds the "online_challange" scene: the search with its decoy opponents, the two intro
// cards and the count-down, the quiz screen under both players' live cards, and the
// result panel.
namespace engine {
class Scene;
}

class OnlineChallengeScene {
public:
    OnlineChallengeScene() = delete;
    static void Build(engine::Scene& scene);
};
