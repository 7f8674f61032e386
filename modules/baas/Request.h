#pragma once
// The base of every backend request record. It remembers the scene that was active when
// it was made, so that a scene-based request's late reply can be dropped once the player
// has moved on: to another scene, or out of that scene and back into a new load of it.
#include <string>

#include "engine/Handle.h"
#include "engine/Scene.h"

namespace Tovaro::BaaS {

// The name of the active scene now (empty while no engine runs).
std::string CurrentSceneName();
// The active scene now (empty while no engine runs).
engine::Handle<engine::Scene> CurrentScene();

struct request {
    request();

    bool SceneBased = false;
    const std::string& Scene() const { return scene_; }
    // That load of the scene; empty once it is gone (or when no engine ran).
    const engine::Handle<engine::Scene>& SceneInstance() const { return sceneInstance_; }

private:
    std::string scene_;
    engine::Handle<engine::Scene> sceneInstance_;
};

}  // namespace Tovaro::BaaS
