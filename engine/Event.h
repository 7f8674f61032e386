#pragma once
// The one multicast event type. Handlers run in the order they were added. A pass runs
// over a snapshot of the handlers: handlers added during a pass wait for the next one,
// handlers removed during a pass (by themselves or by others) are skipped if not yet run.
//
// A handler added on behalf of an owner (anything Trackable: a component, an object, a
// service) keeps a Handle to the owner: once the owner is gone the handler is never
// called again and is pruned, so nobody removes listeners by hand. A handler added
// without an owner lives as long as the Connection it returns says.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Handle.h"

namespace engine {

namespace detail {
struct EventSlotBase {
    uint64_t id = 0;
    bool owned = false;
    Handle<const Trackable> owner;
    bool alive = true;
    // Disconnected, or its owner died.
    bool Dead() const { return !alive || (owned && !owner); }
};
struct EventCore {
    virtual ~EventCore() = default;
    virtual void Disconnect(uint64_t id) = 0;
    virtual bool IsConnected(uint64_t id) const = 0;
};
}  // namespace detail

// Handle to one added handler. Copyable; disconnecting twice is harmless, and so is
// disconnecting after the event itself is gone. Connected() is false once the handler
// was removed in any way: Disconnect, the event's Clear, a one-shot handler having run,
// the owner's death or the event's end.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::EventCore> core, uint64_t id) : core_(std::move(core)), id_(id) {}
    void Disconnect() {
        if (auto core = core_.lock()) core->Disconnect(id_);
        core_.reset();
    }
    bool Connected() const {
        auto core = core_.lock();
        return core && id_ != 0 && core->IsConnected(id_);
    }

private:
    std::weak_ptr<detail::EventCore> core_;
    uint64_t id_ = 0;
};

// Disconnects when dropped.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : c_(std::move(c)) {}  // NOLINT: implicit on purpose
    ScopedConnection(ScopedConnection&& o) noexcept : c_(std::exchange(o.c_, {})) {}
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            c_.Disconnect();
            c_ = std::exchange(o.c_, {});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { c_.Disconnect(); }
    void Disconnect() { c_.Disconnect(); }
    bool Connected() const { return c_.Connected(); }
    Connection Release() { return std::exchange(c_, {}); }

private:
    Connection c_;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : core_(std::make_shared<Core>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Adds a handler that runs until its connection is disconnected.
    [[nodiscard]] Connection Add(Handler handler) { return Insert(std::move(handler), nullptr); }
    // Adds a handler that ends with owner (or earlier, by the returned connection).
    Connection Add(Handler handler, const Trackable& owner) { return Insert(std::move(handler), &owner); }
    [[nodiscard]] Connection operator+=(Handler handler) { return Add(std::move(handler)); }

    // Adds a handler that is disconnected just before it first runs.
    [[nodiscard]] Connection AddOnce(Handler handler) { return InsertOnce(std::move(handler), nullptr); }
    Connection AddOnce(Handler handler, const Trackable& owner) { return InsertOnce(std::move(handler), &owner); }

    void Remove(Connection& c) { c.Disconnect(); }
    void Clear() {
        for (auto& s : core_->slots) s->alive = false;
        core_->slots.clear();
    }

    // Handlers still able to run; those of dead owners are pruned first.
    bool HasHandlers() const { return Count() != 0; }
    std::size_t Count() const {
        core_->Prune();
        return core_->slots.size();
    }

    void Invoke(Args... args) const {
        core_->Prune();
        if (core_->slots.empty()) return;
        auto snapshot = core_->slots;  // shared slots: removal marks them dead
        auto keepAlive = core_;        // a handler may destroy the event's owner
        for (auto& s : snapshot) {
            if (s->Dead()) continue;
            s->fn(args...);
        }
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Slot : detail::EventSlotBase {
        Handler fn;
    };
    struct Core : detail::EventCore {
        uint64_t nextId = 0;
        std::vector<std::shared_ptr<Slot>> slots;
        void Disconnect(uint64_t id) override {
            for (auto& s : slots)
                if (s->id == id) s->alive = false;
            std::erase_if(slots, [id](auto& s) { return s->id == id; });
        }
        bool IsConnected(uint64_t id) const override {
            return std::any_of(slots.begin(), slots.end(), [id](auto& s) { return s->id == id && !s->Dead(); });
        }
        void Prune() {
            std::erase_if(slots, [](auto& s) { return s->Dead(); });
        }
    };

    Connection Insert(Handler handler, const Trackable* owner) {
        auto slot = std::make_shared<Slot>();
        slot->id = ++core_->nextId;
        if (owner) {
            slot->owned = true;
            slot->owner = Handle<const Trackable>(owner);
        }
        slot->fn = std::move(handler);
        core_->slots.push_back(slot);
        return Connection(core_, slot->id);
    }
    Connection InsertOnce(Handler handler, const Trackable* owner) {
        auto conn = std::make_shared<Connection>();
        *conn = Insert(
            [conn, h = std::move(handler)](Args... args) mutable {
                auto keep = std::move(h);
                conn->Disconnect();
                keep(args...);
            },
            owner);
        return *conn;
    }

    std::shared_ptr<Core> core_;
};

}  // namespace engine
