#pragma once
// An object of a scene: a name, a place in the hierarchy, an active flag and typed
// components. The engine owns every object; code that keeps one past the current frame
// holds a Handle<GameObject>. Creating and destroying objects takes effect when the
// engine commits changes (the end of the frame, or the start of the next one).
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {

class Engine;
class Scene;
class SceneManager;

class GameObject final : public Trackable {
public:
    // Only the SceneManager makes objects; the key keeps the constructor out of reach.
    class Key {
        friend class SceneManager;
        Key() = default;
    };
    GameObject(Key, SceneManager& world, Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // Names from the root down, joined by '/': "Root/Child/Leaf".
    std::string Path() const;

    GameObject* Parent() const { return parent_; }
    std::size_t ChildCount() const { return children_.size(); }
    GameObject* Child(std::size_t index) const;
    GameObject* FindChild(std::string_view name) const;
    // A descendant by relative path ("Child/Leaf").
    GameObject* Find(std::string_view path) const;
    GameObject& CreateChild(std::string name);
    // Moves the object under parent (null: a root of its scene), keeping its place last
    // among the new siblings. Refuses cycles and dying objects.
    bool SetParent(GameObject* parent);

    bool ActiveSelf() const { return activeSelf_; }
    // False when the object or any ancestor is inactive.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object first, then its descendants depth first; inactive ones only if asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    std::size_t ComponentCount() const { return components_.size(); }

    // Queues the object (and its children) for destruction at the end of the frame.
    void Destroy();
    bool IsDestroying() const { return destroying_; }

    Scene& GetScene() const { return *scene_; }
    SceneManager& World() const { return *world_; }
    Engine& GetEngine() const;
    Handle<GameObject> GetHandle() { return Handle<GameObject>(this); }

private:
    friend class SceneManager;
    friend class Scene;
    friend class Component;
    void AttachComponent(std::unique_ptr<Component> component);

    SceneManager* world_;
    Scene* scene_;
    GameObject* parent_ = nullptr;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
};

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    AttachComponent(std::move(component));
    return ref;
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> found;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    return found;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : children_)
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_ ? owner_->GetComponentInChildren<T>(includeInactive) : nullptr;
}

}  // namespace engine
