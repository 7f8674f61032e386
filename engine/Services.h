#pragma once
// The services of one run: objects that live as long as the engine and that scenes and
// components reach through it (the game's session, the managers of the module library).
// At most one of each type. The program provides them when it starts; a service asked
// for before that is made on first use, so every new engine (each test builds its own)
// starts from clean state. They go in the reverse order of their making, after every
// object of every scene.
#include <algorithm>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

class Services {
public:
    Services() = default;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
    ~Services() {
        while (!held_.empty()) {
            std::unique_ptr<HolderBase> gone = std::move(held_.back());
            held_.pop_back();
        }
    }

    // Installs service in place of any earlier one of its type.
    template <class T>
    T& Provide(std::unique_ptr<T> service) {
        T& ref = *service;
        Remove<T>();
        held_.push_back(std::make_unique<Holder<T>>(std::move(service)));
        return ref;
    }
    template <class T>
    T* Find() const {
        for (auto& h : held_)
            if (h->type == typeid(T)) return static_cast<Holder<T>*>(h.get())->service.get();
        return nullptr;
    }
    // The service, made with its default constructor when there is none yet.
    template <class T>
    T& Get() {
        if (T* found = Find<T>()) return *found;
        return Provide(std::make_unique<T>());
    }
    // The service goes once it is out of the list, so what its destructor asks of the
    // services finds the others whole and this one gone.
    template <class T>
    void Remove() {
        auto it = std::find_if(held_.begin(), held_.end(), [](auto& h) { return h->type == typeid(T); });
        if (it == held_.end()) return;
        std::unique_ptr<HolderBase> gone = std::move(*it);
        held_.erase(it);
    }

private:
    struct HolderBase {
        explicit HolderBase(std::type_index t) : type(t) {}
        virtual ~HolderBase() = default;
        std::type_index type;
    };
    template <class T>
    struct Holder : HolderBase {
        explicit Holder(std::unique_ptr<T> s) : HolderBase(typeid(T)), service(std::move(s)) {}
        std::unique_ptr<T> service;
    };
    std::vector<std::unique_ptr<HolderBase>> held_;
};

}  // namespace engine
