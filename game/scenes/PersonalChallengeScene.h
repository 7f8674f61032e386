#pragma once
// The personal challenge: the intro, quiz and finish panels with their controller.
namespace engine {
class Scene;
}

class PersonalChallengeScene {
public:
    static void Build(engine::Scene& scene);
};
