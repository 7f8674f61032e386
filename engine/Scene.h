#pragma once
// One loaded scene: a name and its root objects. Scenes are built by the builder
// registered under their name; the persistent scene holds the objects that survive
// scene loads. A Handle<Scene> tells one load of a scene from the next of the same name.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Handle.h"

namespace engine {

class GameObject;
class SceneManager;

class Scene : public Trackable {
public:
    class Key {
        friend class SceneManager;
        Key() = default;
    };
    Scene(Key, SceneManager& world, std::string name, bool persistent);
    ~Scene() override;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    bool IsPersistent() const { return persistent_; }
    // A new root object of this scene (its components wake at the next commit).
    GameObject& CreateObject(std::string name);
    std::size_t RootCount() const { return roots_.size(); }
    GameObject* Root(std::size_t index) const;
    // An object by path from one of the roots: "Root/Child/Leaf".
    GameObject* Find(std::string_view path) const;
    SceneManager& World() const { return *world_; }

private:
    friend class SceneManager;
    friend class GameObject;
    SceneManager* world_;
    std::string name_;
    bool persistent_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace engine
