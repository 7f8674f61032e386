/*
 * Holds one scene's root objects: creation goes through the SceneManager, lookup follows a
 * slash-separated path, and destruction frees the newest root first.
 */
#include "engine/Scene.h"

#include "engine/SceneManager.h"

namespace engine {

Scene::Scene(Key, SceneManager& world, std::string name, bool persistent)
    : world_(&world), name_(std::move(name)), persistent_(persistent) {}

Scene::~Scene() {
    while (!roots_.empty()) roots_.pop_back();
}

GameObject& Scene::CreateObject(std::string name) {
    // Without a parent the manager picks the scene from building_, so it points here for this one
    // call.
    auto* previous = world_->building_;
    world_->building_ = this;
    GameObject& object = world_->CreateObject(std::move(name), nullptr);
    world_->building_ = previous;
    return object;
}

GameObject* Scene::Root(std::size_t index) const { return index < roots_.size() ? roots_[index].get() : nullptr; }

GameObject* Scene::Find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (auto& root : roots_) {
        if (root->Name() != first) continue;
        // Roots may share a name: when this one lacks the rest of the path, the next is tried.
        if (GameObject* found = root->Find(rest)) return found;
    }
    return nullptr;
}

}  // namespace engine
