#include "modules/baas/API.h"

#include "engine/Engine.h"
#include "platform/Log.h"

namespace Tovaro::BaaS {

bool API::SetBaseURL(std::string_view url) {
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        platform::Log::Warning("Backend URL must start with http:// or https://, kept {}",
                               (BaseURL.empty() ? std::string("the built-in backend") : BaseURL));
        return false;
    }
    BaseURL = std::string(url);
    if (!BaseURL.ends_with('/')) BaseURL += '/';
    return true;
}

ApiSession* API::Session() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? &engine->GetServices().Get<ApiSession>() : nullptr;
}

std::optional<std::string> API::PlayerToken() {
    const ApiSession* session = Session();
    return session ? session->PlayerToken : std::nullopt;
}

void API::Retry() {
    ApiSession* session = Session();
    if (!session || !session->LastErrorMethod) return;
    // Cleared before it runs, so a failure of the re-sent request can fill the slot again.
    auto method = std::exchange(session->LastErrorMethod, nullptr);
    method();
}

Parameters API::GameAndToken() {
    Parameters p;
    p.Add("GameId", GameName).Add("Token", PlayerToken());
    return p;
}

bool API::DroppedForScene(const request& origin, std::string_view typeName) {
    if (!origin.SceneBased) return false;
    const std::string current = CurrentSceneName();
    // The same load of the scene, not merely one of the same name: a reply must not reach
    // a new instance of the scene it was asked for.
    if (origin.SceneInstance().Get() == CurrentScene().Get()) return false;
    platform::Log::Warning("Result {} is ignored, because Request is SceneBased and we have moved to other scene \nRequestScene = {} \nCurrent Scene  = {}",
                           typeName, origin.Scene(), current);
    return true;
}

engine::Task<> API::RetryAfterWhile(float delay) {
    co_await engine::Wait(delay);
    Retry();
}

}  // namespace Tovaro::BaaS
