/*
 * Finds or creates the manager object of the running engine. Instance looks in the engine's
 * TovaroManagerHost service first and builds the object from the template only when the handle
 * there is empty, so the template has to be registered before that happens.
 */
#include "modules/core/TovaroManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RunServices.h"
#include "engine/SceneManager.h"
#include "platform/Log.h"
#include "platform/PrefsStore.h"

namespace Tovaro {

TovaroManager* TovaroManager::Instance() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) {
        platform::Log::Warning("TovaroManager: no engine is running");
        return nullptr;
    }
    engine::Handle<TovaroManager>& held = engine->GetServices().Get<TovaroManagerHost>().Manager;
    if (TovaroManager* live = held.Get()) return live;
    engine::Handle<engine::GameObject> object = engine->Instantiate(TemplateName);
    if (!object) return nullptr;  // the engine has already said the template is missing
    engine->DontDestroyOnLoad(*object);
    TovaroManager* manager = object->GetComponentInChildren<TovaroManager>(true);
    if (!manager) {
        platform::Log::Warning("TovaroManager: the \"Tovaro\" template holds no TovaroManager");
        return nullptr;
    }
    // Bound by reference to the service's own field, so this assignment is what lets the next call
    // return early instead of instantiating a second object.
    held = engine::Handle<TovaroManager>(manager);
    return manager;
}

void TovaroManager::SetInstance(TovaroManager* manager) {
    engine::RunService<TovaroManagerHost>().Manager = engine::Handle<TovaroManager>(manager);
}

void TovaroManager::RegisterTemplate(engine::SceneManager& scenes) {
    scenes.RegisterTemplate(TemplateName, [](engine::GameObject& root) { root.AddComponent<TovaroManager>(); });
}

void TovaroManager::RegisterTemplate() {
    if (engine::Engine* engine = engine::Engine::Current()) {
        RegisterTemplate(engine->Scenes());
    } else {
        platform::Log::Warning("TovaroManager: no engine to register the \"Tovaro\" template with");
    }
}

// On a fresh installation the key is missing, so the call writes it and returns true; the next
// launch finds it and returns false. The answer is cached because the write would otherwise turn a
// second call in the same run into false.
bool TovaroManager::IsFirstRun() {
    if (_IsFirstRunChecked) return _IsFirstRun;
    _IsFirstRunChecked = true;
    // Local only: never sent to the server, never cleared by a server load. Stored as
    // a bool item stores it (1).
    platform::PrefsStore& prefs = platform::PrefsStore::Device();
    _IsFirstRun = !prefs.HasKey("had_run");
    if (!_IsFirstRun) return false;
    prefs.SetInt("had_run", 1);
    return true;
}

}  // namespace Tovaro
