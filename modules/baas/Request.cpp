#include "modules/baas/Request.h"

#include "engine/Engine.h"

namespace Tovaro::BaaS {

std::string CurrentSceneName() {
    const auto* engine = engine::Engine::Current();
    return engine ? engine->ActiveSceneName() : std::string();
}

request::request() : scene_(CurrentSceneName()) {}

}  // namespace Tovaro::BaaS
