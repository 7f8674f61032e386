#pragma once
// The services of the engine that is running, for code that has no object of its own to
// ask: the module library's static vocabulary (`StoreManager::GetInventoryItem`,
// `Events::OnBalanceChanged`) is a thin lookup into them. Each use looks the running
// engine up, so a test that builds a fresh engine starts from clean state.
#include <type_traits>
#include <utility>

#include "engine/Event.h"
#include "engine/Services.h"

namespace engine {

// The running engine's services. Without a running engine (a misuse: nothing of the game
// runs then) a stand-in set kept for the process answers, with an error in the log once,
// so the caller goes on instead of crashing.
Services& RunningServices();
// None without a running engine: for code on its way out (an item leaving a registry as
// the program ends) that must not make anything.
Services* RunningServicesIfAny();

template <class T>
T& RunService() {
    return RunningServices().Get<T>();
}
template <class T>
T* FindRunService() {
    Services* services = RunningServicesIfAny();
    return services != nullptr ? services->Find<T>() : nullptr;
}

namespace detail {
// Raising takes the event's own parameter types, so `Invoke(false, {})` reads as it does
// on the event itself.
template <class Self, class E>
struct ServiceEventRaise;
template <class Self, class... A>
struct ServiceEventRaise<Self, Event<A...>> {
    void Invoke(A... args) const { static_cast<const Self&>(*this).Get().Invoke(args...); }
    void operator()(A... args) const { Invoke(args...); }
};
}  // namespace detail

// A constant name for an event that is a member of a run service S: the name stays a
// static of its class, the event (and every handler on it) belongs to the run.
template <class S, auto Member>
class ServiceEvent
    : public detail::ServiceEventRaise<ServiceEvent<S, Member>,
                                       std::remove_cvref_t<decltype(std::declval<S&>().*Member)>> {
public:
    constexpr ServiceEvent() = default;

    auto& Get() const { return RunService<S>().*Member; }
    operator decltype(std::declval<S&>().*Member)() const { return Get(); }  // NOLINT: implicit on purpose

    template <class H>
    [[nodiscard]] decltype(auto) Add(H&& handler) const {
        return Get().Add(std::forward<H>(handler));
    }
    template <class H, class O>
    decltype(auto) Add(H&& handler, const O& owner) const {
        return Get().Add(std::forward<H>(handler), owner);
    }
    template <class H>
    [[nodiscard]] decltype(auto) AddOnce(H&& handler) const {
        return Get().AddOnce(std::forward<H>(handler));
    }
    template <class H, class O>
    decltype(auto) AddOnce(H&& handler, const O& owner) const {
        return Get().AddOnce(std::forward<H>(handler), owner);
    }
    template <class H>
    [[nodiscard]] decltype(auto) operator+=(H&& handler) const {
        return Get() += std::forward<H>(handler);
    }
    void Clear() const { Get().Clear(); }
    auto Count() const { return Get().Count(); }
    bool HasHandlers() const { return Get().HasHandlers(); }
};

}  // namespace engine
