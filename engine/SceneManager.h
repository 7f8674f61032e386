#pragma once
// The object store: loaded scenes and their objects, the persistent scene, registered
// scene builders and object templates, and the queue of changes the engine commits at
// the end of every frame (creations wake, destructions run, scene loads happen).
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Completion.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Scene.h"

namespace engine {

class Engine;
class Scheduler;

// Lays out a scene's objects and attaches their components.
using SceneBuilder = std::function<void(Scene&)>;
// Fills in a template's root object (components, children).
using TemplateBuilder = std::function<void(GameObject&)>;

class SceneManager {
public:
    static constexpr std::string_view kPersistentSceneName = "DontDestroyOnLoad";

    explicit SceneManager(Engine& engine);
    ~SceneManager();
    // Shutdown: every object of every scene is destroyed, the persistent ones last; the
    // scenes stay, empty. The engine does this while it is still the running one.
    void DestroyAll();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // --- scenes
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    // Replaces every loaded scene (not the persistent objects) with a fresh build of
    // this one at the next commit. False, with a warning, for an unknown name.
    bool LoadScene(std::string_view name);
    // Builds the scene beside the loaded ones at the next commit; the active scene stays.
    // The completion fails at once for an unknown or already loaded name.
    Completion LoadSceneAdditive(std::string_view name);
    // Destroys a loaded scene's objects at the next commit.
    Completion UnloadScene(std::string_view name);
    bool SetActiveScene(std::string_view name);
    const std::string& ActiveSceneName() const;
    // True once the components the active scene came with have had their Start.
    bool ActiveSceneStarted() const { return activeStarted_; }
    Scene& ActiveScene() const { return *active_; }
    // Empty while no scene is active.
    Handle<Scene> ActiveSceneHandle() const { return Handle<Scene>(active_); }
    Scene* FindScene(std::string_view name) const;
    std::vector<std::string> LoadedSceneNames() const;
    Scene& PersistentScene() const { return *persistent_; }
    // (previous, current) whenever the active scene changes: after a replacing load has
    // built and woken the new scene, on SetActiveScene, and when the active one unloads.
    Event<const std::string&, const std::string&> OnActiveSceneChanged;

    // --- objects
    // A new object under parent, or a root of the scene being built / the active scene.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Moves the object's root into the persistent scene.
    void DontDestroyOnLoad(GameObject& object);
    // By path, in the active scene, then the other loaded ones, then the persistent one.
    Handle<GameObject> Find(std::string_view path) const;
    template <class T>
    T* FindComponent(bool includeInactive = false) const;
    std::size_t ObjectCount() const;

    // --- templates
    void RegisterTemplate(std::string name, TemplateBuilder builder);
    bool HasTemplate(std::string_view name) const;
    // A new object named after the template, filled by its builder; empty (with a
    // warning) when no template has that name.
    Handle<GameObject> Instantiate(std::string_view name, GameObject* parent = nullptr);

    // --- the commit
    // Applies queued changes now. Outside a frame only; during a frame the engine does
    // it at the frame's end.
    void CommitChanges();
    bool HasPendingChanges() const;

private:
    friend class Engine;
    friend class GameObject;
    friend class Component;
    friend class Scene;

    struct SceneOp {
        enum class Kind { Replace, Additive, Unload } kind;
        std::string name;
        Completion done;
    };

    // Called by the engine's frame.
    void Commit();
    void StartPending();
    void UpdateAll(float dt);

    void RunSceneOps();
    void ReplaceScenes(const std::string& name);
    bool BuildScene(const std::string& name, bool makeActive);
    void UnloadNow(const std::string& name);
    void AwakePending();
    void RunDestroys();
    void DestroyObjectNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void NotifyGone(Component& component);
    void DestroySceneObjects(Scene& scene);
    void SetActive(Scene& scene);
    void CompactLive();

    void RefreshComponent(Component& component);
    void RefreshHierarchy(GameObject& object);
    void Enqueue(Component& component);
    static void SetSceneOf(GameObject& object, Scene& scene);
    Scene& TargetScene() const;

    Engine& engine_;
    std::map<std::string, SceneBuilder, std::less<>> builders_;
    std::map<std::string, TemplateBuilder, std::less<>> templates_;
    std::unique_ptr<Scene> persistent_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    bool activeStarted_ = false;
    Scene* building_ = nullptr;

    std::vector<SceneOp> sceneOps_;
    std::vector<Handle<Component>> pendingAwake_;
    std::vector<Handle<GameObject>> destroyObjects_;
    std::vector<Handle<Component>> destroyComponents_;

    // Every awake, not yet destroyed component, in waking order: the update list.
    std::vector<Component*> live_;
    bool liveHoles_ = false;
    std::size_t unstarted_ = 0;
    bool inFrame_ = false;
    bool committing_ = false;
};

template <class T>
T* SceneManager::FindComponent(bool includeInactive) const {
    auto search = [&](const Scene& s) -> T* {
        for (auto& root : s.roots_)
            if (auto* t = root->template GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    };
    if (auto* t = search(*active_)) return t;
    for (auto& s : scenes_)
        if (s.get() != active_)
            if (auto* t = search(*s)) return t;
    return search(*persistent_);
}

}  // namespace engine
