#pragma once
// The settings: the music and sound switches, the display name with its change button,
// and the social network's connect or disconnect button, with their controller.
namespace engine {
class Scene;
}

class SettingsScene {
public:
    static void Build(engine::Scene& scene);
};
