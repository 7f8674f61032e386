#pragma once
// Weak references to engine-owned objects and components. A handle turns empty once its
// object is destroyed, so code can keep one across frames and scene changes and test it.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

template <class T>
class Handle;

// Base of everything a Handle can point at: carries the life token the handles watch.
// A Handle is the one way to tell whether such an object is still there.
class Trackable {
public:
    Trackable() : life_(std::make_shared<char>(0)) {}
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;
    virtual ~Trackable() = default;

    bool Alive() const { return life_ != nullptr; }

protected:
    // Called by the engine just before the object goes, so handles are already empty
    // while its destructors run.
    void EndLife() { life_.reset(); }

private:
    template <class>
    friend class Handle;
    std::weak_ptr<char> LifeToken() const { return life_; }
    std::shared_ptr<char> life_;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}  // NOLINT: an empty handle reads naturally as nullptr
    explicit Handle(T* object) : ptr_(object) {
        if (object) life_ = object->LifeToken();
    }
    explicit Handle(T& object) : Handle(&object) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other) : life_(other.life_), ptr_(other.ptr_) {}  // NOLINT: upcast

    // The object, or null once it is destroyed.
    T* Get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool Alive() const { return Get() != nullptr; }
    void Reset() {
        life_.reset();
        ptr_ = nullptr;
    }

    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    template <class>
    friend class Handle;
    template <class To, class From>
    friend Handle<To> HandleCast(const Handle<From>& from);
    std::weak_ptr<char> life_;
    T* ptr_ = nullptr;
};

template <class T>
Handle<T> MakeHandle(T* object) {
    return Handle<T>(object);
}

template <class T>
Handle<T> MakeHandle(T& object) {
    return Handle<T>(object);
}

// Downcast; empty when the object is gone or not a To.
template <class To, class From>
Handle<To> HandleCast(const Handle<From>& from) {
    Handle<To> to;
    if (auto* p = dynamic_cast<To*>(from.Get())) {
        to.life_ = from.life_;
        to.ptr_ = p;
    }
    return to;
}

}  // namespace engine
