#pragma once
// The base of every backend request record. It remembers the scene that was active when
// it was made, so that a scene-based request's late reply can be dropped once the player
// has moved on.
#include <string>

namespace Tovaro::BaaS {

// The name of the active scene now (empty while no engine runs).
std::string CurrentSceneName();

struct request {
    request();

    bool SceneBased = false;
    const std::string& Scene() const { return scene_; }

private:
    std::string scene_;
};

}  // namespace Tovaro::BaaS
