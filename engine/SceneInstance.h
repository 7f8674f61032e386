#pragma once
// The one live component of a type that the game reaches by name (`X::Instance`): the
// component makes itself its engine's instance when it wakes, and the lookup asks the
// running engine. The name holds no state of its own (`static constexpr
// SceneInstance<X> Instance{}`), so a fresh engine knows no instance and a destroyed
// component is never returned.
#include "engine/Handle.h"
#include "engine/RunServices.h"

namespace engine {

class Component;

// The services of the engine the component belongs to.
Services& ServicesOf(const Component& component);

template <class T>
class SceneInstance {
public:
    constexpr SceneInstance() = default;

    // The running engine's instance, or null when there is none (or it is gone).
    T* Get() const {
        const Slot* slot = FindRunService<Slot>();
        return slot ? slot->instance.Get() : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator engine::Handle<T>() const { return engine::Handle<T>(Get()); }  // NOLINT: implicit on purpose

    // The component (of its own engine) is the instance from now on, in place of any
    // earlier one.
    void Set(T& component) const {
        ServicesOf(component).template Get<Slot>().instance = engine::Handle<T>(&component);
    }

    // The component is going: it stops being the instance (a newer one stays).
    void Clear(T& component) const {
        if (auto* slot = ServicesOf(component).template Find<Slot>();
            slot && slot->instance.Get() == &component)
            slot->instance.Reset();
    }

private:
    struct Slot {
        engine::Handle<T> instance;
    };
};

}  // namespace engine
