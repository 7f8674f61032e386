#pragma once
// The home screen: every mode's button, the social-network buttons, the daily gift and
// the count of free personal matches left, with the main scene's controller attached.
namespace engine {
class Scene;
}

class MainScene {
public:
    static void Build(engine::Scene& scene);
};
