/*
 * Looks up the active scene through the current engine. A request record does this once, in its
 * base constructor, so a later scene change does not alter the name it holds.
 */
#include "modules/baas/Request.h"

#include "engine/Engine.h"

namespace Tovaro::BaaS {

std::string CurrentSceneName() {
    const auto* engine = engine::Engine::Current();
    return engine ? engine->ActiveSceneName() : std::string();
}

engine::Handle<engine::Scene> CurrentScene() {
    auto* engine = engine::Engine::Current();
    return engine ? engine->Scenes().ActiveSceneHandle() : engine::Handle<engine::Scene>();
}

request::request() : scene_(CurrentSceneName()), sceneInstance_(CurrentScene()) {}

}  // namespace Tovaro::BaaS
