#pragma once
// Base of every behaviour attached to a GameObject. The engine calls, in this order:
// Awake (when the object is committed to the scene), OnEnable (each time it becomes
// active and enabled), Start (once, before its first Update), Update(dt) every frame
// while active and enabled, OnDisable, and OnDestroy. Components also host frame tasks.
#include <cstddef>
#include <string>

#include "engine/Handle.h"
#include "engine/TaskHost.h"

namespace engine {

class Engine;
class GameObject;
class SceneManager;

class Component : public Trackable, public TaskHost {
public:
    Component() = default;
    ~Component() override;

    // The object this component is attached to (valid from Awake on, not in constructors).
    GameObject& Owner() const { return *owner_; }
    Engine& GetEngine() const;
    const std::string& Name() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return notifiedEnabled_; }
    bool IsAwake() const { return awake_; }
    bool IsStarted() const { return started_; }
    bool IsDestroying() const { return destroying_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Removes this component at the end of the frame.
    void Destroy();

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update(float /*dt*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class SceneManager;
    friend class GameObject;
    static constexpr std::size_t kNotLive = static_cast<std::size_t>(-1);

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awake_ = false;
    bool notifiedEnabled_ = false;  // OnEnable ran and OnDisable has not since
    bool started_ = false;
    bool destroying_ = false;
    std::size_t liveIndex_ = kNotLive;
};

}  // namespace engine

#include "engine/GameObject.h"
