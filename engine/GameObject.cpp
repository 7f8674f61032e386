/*
 * Keeps the object tree: a parent owns its children and a scene its roots through unique_ptr, with
 * raw pointers leading back up. Lookups walk these links directly, while changes of activity,
 * destruction and new components are passed to the SceneManager. SetParent moves the ownership
 * itself, then has the manager refresh the moved object.
 */
#include "engine/GameObject.h"

#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "platform/Log.h"

namespace engine {

GameObject::GameObject(Key, SceneManager& world, Scene& scene, std::string name)
    : world_(&world), scene_(&scene), name_(std::move(name)) {}

GameObject::~GameObject() {
    EndLife();
    // Children first, then components in reverse order of adding: the reverse of building.
    while (!children_.empty()) children_.pop_back();
    while (!components_.empty()) components_.pop_back();
}

Engine& GameObject::GetEngine() const { return world_->engine_; }

std::string GameObject::Path() const {
    if (!parent_) return name_;
    return parent_->Path() + "/" + name_;
}

GameObject* GameObject::Child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    // Empty parts are skipped, so "/A//B" finds the same object as "A/B", and an empty path gives
    // this object. A missing part makes at null and ends the walk.
    while (!path.empty() && at) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        at = at->FindChild(part);
    }
    return const_cast<GameObject*>(at);
}

GameObject& GameObject::CreateChild(std::string name) { return world_->CreateObject(std::move(name), this); }

bool GameObject::SetParent(GameObject* parent) {
    if (parent == parent_) return true;
    if (destroying_ || (parent && parent->destroying_)) {
        platform::Log::Warning("GameObject '{}': cannot move an object that is being destroyed", Path());
        return false;
    }
    // The walk starts at parent itself, so making an object its own parent is refused too.
    for (GameObject* p = parent; p; p = p->parent_) {
        if (p == this) {
            platform::Log::Warning("GameObject '{}': cannot become a child of its own descendant", Path());
            return false;
        }
    }
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    std::unique_ptr<GameObject> self;
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (it->get() == this) {
            // Ownership is taken out before the erase, which would otherwise delete this object
            // along with its slot.
            self = std::move(*it);
            from.erase(it);
            break;
        }
    }
    // Not found in the list: nothing has changed yet, so the object stays where it was.
    if (!self) return false;
    parent_ = parent;
    if (parent) {
        SceneManager::SetSceneOf(*this, *parent->scene_);
        parent->children_.push_back(std::move(self));
    } else {
        scene_->roots_.push_back(std::move(self));
    }
    world_->RefreshHierarchy(*this);
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_->RefreshHierarchy(*this);
}

void GameObject::Destroy() { world_->Destroy(*this); }

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    // Owner and scheduler are set before Enqueue hands the component to the manager, so whatever
    // runs from there can already use them.
    c.owner_ = this;
    c.AttachScheduler(world_->engine_.Tasks());
    components_.push_back(std::move(component));
    world_->Enqueue(c);
}

}  // namespace engine
