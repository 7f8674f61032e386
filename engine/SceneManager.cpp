/*
 * Owns the loaded scenes with their object trees and applies changes to them in batches. New
 * objects join the tree at once, but waking, destroying, loading and unloading wait in queues.
 * Commit empties these in rounds: scene operations first, then destructions, then wake-ups.
 * Components that are awake stand in one flat list, live_, which StartPending and UpdateAll walk
 * by index. Queued objects and components are held by handles, so an entry whose target has gone
 * in the meantime is skipped.
 */
#include "engine/SceneManager.h"

#include <algorithm>

#include "engine/Engine.h"
#include "platform/Log.h"

namespace engine {

namespace {
// Destroy handlers may queue more changes; they are applied in further rounds of the same
// commit, up to this many, so a handler that keeps re-queuing cannot hang the frame.
constexpr int kMaxCommitRounds = 16;
}  // namespace

SceneManager::SceneManager(Engine& engine) : engine_(engine) {
    persistent_ = std::make_unique<Scene>(Scene::Key{}, *this, std::string(kPersistentSceneName), true);
    // There is always an active scene; before the first load it is an empty, unnamed one.
    scenes_.push_back(std::make_unique<Scene>(Scene::Key{}, *this, std::string(), false));
    // The rest of the class uses active_ without a null check, so it must point at a scene from
    // here on.
    active_ = scenes_.back().get();
}

SceneManager::~SceneManager() {
    // Runs while the scenes still exist: destroying a root takes it out of its scene's list, and
    // handlers may still ask for the active scene.
    DestroyAll();
    scenes_.clear();
    persistent_.reset();
}

void SceneManager::DestroyAll() {
    // Everything still alive gets its OnDisable/OnDestroy, scenes before the persistent
    // objects, so shutdown looks like any other destruction.
    committing_ = true;
    for (auto& scene : scenes_) DestroySceneObjects(*scene);
    DestroySceneObjects(*persistent_);
    committing_ = false;
}

// ---------------------------------------------------------------- scenes

void SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
    if (!builder) {
        platform::Log::Warning("Scene '{}': registered without a builder; ignored", name);
        return;
    }
    // Registering a name again replaces its earlier builder.
    builders_[std::move(name)] = std::move(builder);
}

bool SceneManager::HasScene(std::string_view name) const { return builders_.find(name) != builders_.end(); }

bool SceneManager::LoadScene(std::string_view name) {
    if (!HasScene(name)) {
        platform::Log::Warning("Scene '{}' is not registered; staying in '{}'", name, active_->Name());
        return false;
    }
    // True means queued, not loaded: the current scenes stay until the commit. The builder check
    // above matters because ReplaceScenes destroys the old scenes before it builds the new one.
    sceneOps_.push_back({SceneOp::Kind::Replace, std::string(name), Completion::Make()});
    return true;
}

Completion SceneManager::LoadSceneAdditive(std::string_view name) {
    if (!HasScene(name)) {
        platform::Log::Warning("Scene '{}' is not registered; not loaded", name);
        return Completion::Finished(false);
    }
    Completion done = Completion::Make();
    // Whether the scene is already loaded is checked only when the operation runs. An unload and
    // an additive load of the same name, queued in that order, therefore reload it.
    sceneOps_.push_back({SceneOp::Kind::Additive, std::string(name), done});
    return done;
}

Completion SceneManager::UnloadScene(std::string_view name) {
    Completion done = Completion::Make();
    // The name is not checked here, since it may belong to a load that is still ahead of this
    // operation in the queue.
    sceneOps_.push_back({SceneOp::Kind::Unload, std::string(name), done});
    return done;
}

bool SceneManager::SetActiveScene(std::string_view name) {
    Scene* scene = FindScene(name);
    if (!scene) {
        platform::Log::Warning("Scene '{}' is not loaded; the active scene stays '{}'", name, active_->Name());
        return false;
    }
    SetActive(*scene);
    return true;
}

void SceneManager::SetActive(Scene& scene) {
    if (&scene == active_) return;
    const std::string previous = active_->Name();
    active_ = &scene;
    activeStarted_ = false;
    const std::string current = scene.Name();
    OnActiveSceneChanged(previous, current);
}

const std::string& SceneManager::ActiveSceneName() const { return active_->Name(); }

// Looks through scenes_ only, so the persistent scene cannot be unloaded or made active by its
// name.
Scene* SceneManager::FindScene(std::string_view name) const {
    for (auto& s : scenes_)
        if (s->Name() == name) return s.get();
    return nullptr;
}

std::vector<std::string> SceneManager::LoadedSceneNames() const {
    std::vector<std::string> names;
    for (auto& s : scenes_) names.push_back(s->Name());
    return names;
}

// ---------------------------------------------------------------- objects

Scene& SceneManager::TargetScene() const { return building_ ? *building_ : *active_; }

GameObject& SceneManager::CreateObject(std::string name, GameObject* parent) {
    // A child goes into its parent's scene; building_ and active_ decide only where a new root
    // lands.
    Scene& scene = parent ? *parent->scene_ : TargetScene();
    auto object = std::make_unique<GameObject>(GameObject::Key{}, *this, scene, std::move(name));
    GameObject& ref = *object;
    ref.parent_ = parent;
    // A child made under an inactive parent starts inactive, so its components wake without an
    // OnEnable.
    ref.activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    if (parent) parent->children_.push_back(std::move(object));
    else scene.roots_.push_back(std::move(object));
    return ref;
}

void SceneManager::Enqueue(Component& component) { pendingAwake_.emplace_back(&component); }

void SceneManager::Destroy(GameObject& object) {
    if (object.destroying_) return;
    // Set at once although the object goes at the commit: a second Destroy is ignored, and
    // components of this object that are not awake yet never wake.
    object.destroying_ = true;
    destroyObjects_.emplace_back(&object);
}

void SceneManager::Destroy(Component& component) {
    if (component.destroying_) return;
    component.destroying_ = true;
    destroyComponents_.emplace_back(&component);
}

void SceneManager::SetSceneOf(GameObject& object, Scene& scene) {
    object.scene_ = &scene;
    for (auto& c : object.children_) SetSceneOf(*c, scene);
}

void SceneManager::DontDestroyOnLoad(GameObject& object) {
    // The whole tree moves, even when the call names a child, because only roots are listed in a
    // scene.
    GameObject* root = &object;
    while (root->parent_) root = root->parent_;
    Scene& from = *root->scene_;
    if (from.persistent_) return;
    auto it = std::find_if(from.roots_.begin(), from.roots_.end(), [root](auto& r) { return r.get() == root; });
    if (it == from.roots_.end()) return;
    // Ownership is taken out before the erase, which would otherwise delete the object.
    std::unique_ptr<GameObject> moved = std::move(*it);
    from.roots_.erase(it);
    SetSceneOf(*moved, *persistent_);
    persistent_->roots_.push_back(std::move(moved));
}

Handle<GameObject> SceneManager::Find(std::string_view path) const {
    // The active scene wins when several hold the path, then the other scenes in list order, then
    // the persistent one.
    if (GameObject* o = active_->Find(path)) return Handle<GameObject>(o);
    for (auto& s : scenes_)
        if (s.get() != active_)
            if (GameObject* o = s->Find(path)) return Handle<GameObject>(o);
    return Handle<GameObject>(persistent_->Find(path));
}

// Objects queued for destruction still count until a commit removes them.
std::size_t SceneManager::ObjectCount() const {
    std::size_t n = 0;
    auto count = [&n](auto& self, const GameObject& o) -> void {
        ++n;
        for (auto& c : o.children_) self(self, *c);
    };
    for (auto& s : scenes_)
        for (auto& r : s->roots_) count(count, *r);
    for (auto& r : persistent_->roots_) count(count, *r);
    return n;
}

// ---------------------------------------------------------------- templates

void SceneManager::RegisterTemplate(std::string name, TemplateBuilder builder) {
    if (!builder) {
        platform::Log::Warning("Template '{}': registered without a builder; ignored", name);
        return;
    }
    templates_[std::move(name)] = std::move(builder);
}

bool SceneManager::HasTemplate(std::string_view name) const { return templates_.find(name) != templates_.end(); }

Handle<GameObject> SceneManager::Instantiate(std::string_view name, GameObject* parent) {
    auto it = templates_.find(name);
    if (it == templates_.end()) {
        platform::Log::Warning("Template '{}' is not registered; nothing instantiated", name);
        return {};
    }
    GameObject& root = CreateObject(std::string(name), parent);
    // Copied: the builder may register templates itself.
    TemplateBuilder builder = it->second;
    builder(root);
    return root.GetHandle();
}

// ---------------------------------------------------------------- lifecycle

void SceneManager::RefreshComponent(Component& c) {
    if (!c.owner_) return;
    // Before Awake this is false, so enabling a component early sends nothing; AwakePending calls
    // again after Awake and sends the OnEnable then.
    const bool want = c.awake_ && !c.destroying_ && c.enabled_ && c.owner_->activeInHierarchy_ &&
                      !c.owner_->destroying_;
    if (want == c.notifiedEnabled_) return;
    // Stored before the handler runs, so a nested call from it compares with the new state and
    // does not send the same notice twice.
    c.notifiedEnabled_ = want;
    if (want) c.OnEnable();
    else c.OnDisable();
}

void SceneManager::RefreshHierarchy(GameObject& object) {
    const bool parentActive = object.parent_ ? object.parent_->activeInHierarchy_ : true;
    const bool now = parentActive && object.activeSelf_;
    // An unchanged object ends the descent. When a parent is switched on, a child whose own
    // activeSelf_ is false stays inactive, and nothing below it is touched.
    if (now == object.activeInHierarchy_) return;
    object.activeInHierarchy_ = now;
    // Indexed loops: handlers may add components or children while this runs.
    for (std::size_t i = 0; i < object.components_.size(); ++i) RefreshComponent(*object.components_[i]);
    for (std::size_t i = 0; i < object.children_.size(); ++i) RefreshHierarchy(*object.children_[i]);
}

bool SceneManager::HasPendingChanges() const {
    return !sceneOps_.empty() || !pendingAwake_.empty() || !destroyObjects_.empty() || !destroyComponents_.empty();
}

void SceneManager::CommitChanges() {
    if (inFrame_ || committing_) {
        platform::Log::Warning("CommitChanges: called during a frame; the frame commits at its end");
        return;
    }
    Commit();
}

void SceneManager::Commit() {
    if (committing_) return;
    committing_ = true;
    int rounds = 0;
    // An OnDestroy that queues another Destroy has it applied in the next round. What is left
    // after 16 rounds stays queued.
    while (HasPendingChanges() && rounds < kMaxCommitRounds) {
        ++rounds;
        // Destructions before wake-ups: an object replacing another (a dialog, a
        // controller that sets a static Instance) wakes after the old one has gone.
        RunSceneOps();
        RunDestroys();
        AwakePending();
    }
    if (HasPendingChanges())
        platform::Log::Warning("Object changes kept queuing more changes; the rest waits for the next frame");
    // Holes are closed only after the rounds, when no handler is running, because this gives
    // components new indexes.
    if (liveHoles_) CompactLive();
    committing_ = false;
}

void SceneManager::AwakePending() {
    if (pendingAwake_.empty()) return;
    // Taken out first, so a component queued by an Awake goes into the fresh list instead of
    // growing the one being walked.
    auto pending = std::move(pendingAwake_);
    pendingAwake_.clear();
    for (auto& h : pending) {
        Component* c = h.Get();
        // A component whose destruction is already queued never wakes, so it never gets
        // OnDestroy either: every Awake is paired with one OnDestroy.
        if (!c || c->awake_ || c->destroying_ || c->owner_->destroying_) continue;
        c->awake_ = true;
        // The slot is remembered so that NotifyGone can blank it without a search.
        c->liveIndex_ = live_.size();
        live_.push_back(c);
        ++unstarted_;
        c->Awake();
        // OnEnable comes right after Awake, unless the component is disabled or its object
        // inactive.
        RefreshComponent(*c);
    }
}

void SceneManager::NotifyGone(Component& c) {
    // For a component that never woke, only the tasks are stopped: it has no OnEnable or Awake to
    // balance.
    if (c.notifiedEnabled_) {
        c.notifiedEnabled_ = false;
        c.OnDisable();
    }
    // Its frame tasks end first: none resumes into a component that already cleaned up.
    c.StopAllTasks();
    if (c.awake_) {
        // Cleared before OnDestroy, so nothing the handler does can make RefreshComponent enable
        // the component again.
        c.awake_ = false;
        // unstarted_ counts components that are awake but not started; one destroyed before its
        // Start must leave the count.
        if (!c.started_ && unstarted_ > 0) --unstarted_;
        c.OnDestroy();
    }
    if (c.liveIndex_ != Component::kNotLive) {
        // The slot is blanked, not erased, so the indexes stored in other components stay right
        // until CompactLive.
        live_[c.liveIndex_] = nullptr;
        c.liveIndex_ = Component::kNotLive;
        liveHoles_ = true;
    }
}

void SceneManager::DestroyComponentNow(Component& c) {
    c.destroying_ = true;
    NotifyGone(c);
    GameObject& owner = *c.owner_;
    // Searched for after NotifyGone, because handlers may have added components and moved the
    // vector's storage.
    auto it = std::find_if(owner.components_.begin(), owner.components_.end(),
                           [&c](auto& p) { return p.get() == &c; });
    if (it == owner.components_.end()) return;
    std::unique_ptr<Component> gone = std::move(*it);
    owner.components_.erase(it);
    gone->EndLife();
    gone.reset();
}

void SceneManager::DestroyObjectNow(GameObject& object) {
    // Children before parents, components in reverse order of adding.
    std::vector<GameObject*> order;
    auto collect = [&order](auto& self, GameObject& o) -> void {
        o.destroying_ = true;
        for (auto& c : o.children_) self(self, *c);
        order.push_back(&o);
    };
    // For a root A with children B and C the order is B, C, A. The whole tree is marked as going
    // before any handler runs, so a handler's Destroy on one of these objects does nothing.
    collect(collect, object);
    for (GameObject* o : order) {
        // Counts down from the last index to 0 and skips an empty list; a component appended by a
        // handler does not shift the ones still to visit.
        for (std::size_t i = o->components_.size(); i-- > 0;) {
            Component& c = *o->components_[i];
            c.destroying_ = true;
            NotifyGone(c);
        }
    }
    // A separate pass: handlers above could still reach the whole tree through handles, and from
    // here every handle to it is empty before the first destructor runs.
    for (GameObject* o : order) {
        o->EndLife();
        for (auto& c : o->components_) c->EndLife();
    }
    auto& siblings = object.parent_ ? object.parent_->children_ : object.scene_->roots_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&object](auto& p) { return p.get() == &object; });
    if (it == siblings.end()) return;
    std::unique_ptr<GameObject> gone = std::move(*it);
    siblings.erase(it);
    gone.reset();
}

// The list is read again after each root, so a root that a handler adds to this scene is destroyed
// too.
void SceneManager::DestroySceneObjects(Scene& scene) {
    // Newest roots first, like destroying children before parents.
    while (!scene.roots_.empty()) DestroyObjectNow(*scene.roots_.back());
}

void SceneManager::RunDestroys() {
    if (!destroyComponents_.empty()) {
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& h : comps)
            if (Component* c = h.Get()) DestroyComponentNow(*c);
    }
    if (!destroyObjects_.empty()) {
        auto objects = std::move(destroyObjects_);
        destroyObjects_.clear();
        // With a parent and then its child queued, destroying the parent frees the child, whose
        // handle is empty when its turn comes.
        for (auto& h : objects)
            if (GameObject* o = h.Get()) DestroyObjectNow(*o);
    }
}

void SceneManager::RunSceneOps() {
    if (sceneOps_.empty()) return;
    // Operations run in the order they were queued; one requested by a handler or builder waits
    // for the next round.
    auto ops = std::move(sceneOps_);
    sceneOps_.clear();
    for (auto& op : ops) {
        switch (op.kind) {
            case SceneOp::Kind::Replace:
                ReplaceScenes(op.name);
                op.done.Complete(true);
                break;
            case SceneOp::Kind::Additive:
                if (FindScene(op.name)) {
                    platform::Log::Warning("Scene '{}' is already loaded; not loaded again", op.name);
                    op.done.Complete(false);
                } else {
                    op.done.Complete(BuildScene(op.name, false));
                }
                break;
            case SceneOp::Kind::Unload:
                if (!FindScene(op.name)) {
                    platform::Log::Warning("Scene '{}' is not loaded; nothing unloaded", op.name);
                    op.done.Complete(false);
                } else {
                    UnloadNow(op.name);
                    op.done.Complete(true);
                }
                break;
        }
    }
}

bool SceneManager::BuildScene(const std::string& name, bool makeActive) {
    auto it = builders_.find(name);
    if (it == builders_.end()) return false;
    scenes_.push_back(std::make_unique<Scene>(Scene::Key{}, *this, name, false));
    // Refers to the Scene itself, not to its slot, so it stays valid if scenes_ grows.
    Scene& scene = *scenes_.back();
    Scene* previousBuilding = building_;
    building_ = &scene;
    // Copied, since the builder may register another builder under its own name while it runs.
    SceneBuilder builder = it->second;
    builder(scene);
    // Restored before the wake-ups, so a root created without a scene in an Awake goes to the
    // active scene, not automatically to this one.
    building_ = previousBuilding;
    // The new scene's objects are awake before anyone hears of the change.
    AwakePending();
    if (makeActive) SetActive(scene);
    return true;
}

void SceneManager::ReplaceScenes(const std::string& name) {
    const std::string previous = active_->Name();
    // Objects that destroy handlers create meanwhile land in a holding scene and move
    // into the new scene: they were made after the old scenes ended.
    auto holding = std::make_unique<Scene>(Scene::Key{}, *this, std::string(), false);
    Scene* previousBuilding = building_;
    building_ = holding.get();
    // The persistent scene is not in scenes_, which is why its objects survive the load.
    for (auto& s : scenes_) DestroySceneObjects(*s);
    building_ = previousBuilding;
    scenes_.clear();
    scenes_.push_back(std::move(holding));
    // The old active scene has just been freed. Until the new one takes over, roots made by its
    // Awake handlers land in the holding scene as well.
    active_ = scenes_.back().get();
    BuildScene(name, false);
    // The holding scene is first and BuildScene has appended the new one, so front and back are
    // two different scenes.
    Scene* fresh = scenes_.back().get();
    Scene* held = scenes_.front().get();
    for (auto& r : held->roots_) {
        SetSceneOf(*r, *fresh);
        fresh->roots_.push_back(std::move(r));
    }
    held->roots_.clear();
    active_ = fresh;
    activeStarted_ = false;
    scenes_.erase(scenes_.begin());
    // Sent even when a scene is loaded over itself, unlike SetActive, which stays silent if
    // nothing changes.
    OnActiveSceneChanged(previous, fresh->Name());
}

void SceneManager::UnloadNow(const std::string& name) {
    Scene* scene = FindScene(name);
    if (!scene) return;
    DestroySceneObjects(*scene);
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [scene](auto& s) { return s.get() == scene; });
    // Keeps the emptied scene allocated until the function ends, so its address can still be
    // compared with active_.
    std::unique_ptr<Scene> gone = std::move(*it);
    scenes_.erase(it);
    if (active_ == scene) {
        const std::string previous = name;
        if (scenes_.empty()) scenes_.push_back(std::make_unique<Scene>(Scene::Key{}, *this, std::string(), false));
        // The last scene in the list takes over, or an unnamed empty one when none is left, so
        // active_ is never null.
        active_ = scenes_.back().get();
        activeStarted_ = false;
        OnActiveSceneChanged(previous, active_->Name());
    }
}

// Closes the gaps and keeps the order: A, null, B, null, C becomes A, B, C, with B moving from
// index 2 to 1 and C from 4 to 2.
void SceneManager::CompactLive() {
    std::size_t out = 0;
    for (std::size_t i = 0; i < live_.size(); ++i) {
        if (!live_[i]) continue;
        live_[out] = live_[i];
        live_[out]->liveIndex_ = out;
        ++out;
    }
    live_.resize(out);
    liveHoles_ = false;
}

// ---------------------------------------------------------------- per frame

void SceneManager::StartPending() {
    // Whatever the active scene was built with is started by the end of this pass.
    activeStarted_ = true;
    if (unstarted_ == 0) return;
    // The list does not change during the frame (creations wait for the commit).
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n && unstarted_ > 0; ++i) {
        Component* c = live_[i];
        // A component that is awake but disabled stays in unstarted_, so later frames look at it
        // again until it is enabled and gets its Start.
        if (!c || c->started_ || !c->notifiedEnabled_) continue;
        c->started_ = true;
        --unstarted_;
        c->Start();
    }
}

// Updates run in the order the components woke. The state is read at each turn, so one that was
// disabled earlier in this pass is skipped.
void SceneManager::UpdateAll(float dt) {
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = live_[i];
        // A component enabled during this frame's updates waits for its Start next frame.
        if (c && c->started_ && c->notifiedEnabled_) c->Update(dt);
    }
}

}  // namespace engine
