#pragma once
// The one multicast event type. Handlers run in the order they were added. A pass runs
// over a snapshot of the handlers: handlers added during a pass wait for the next one,
// handlers removed during a pass (by themselves or by others) are skipped if not yet run.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
struct EventSlotBase {
    uint64_t id = 0;
    const void* owner = nullptr;
    bool alive = true;
};
struct EventCore {
    virtual ~EventCore() = default;
    virtual void Disconnect(uint64_t id) = 0;
};
}  // namespace detail

// Handle to one added handler. Copyable; disconnecting twice is harmless, and so is
// disconnecting after the event itself is gone.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::EventCore> core, uint64_t id) : core_(std::move(core)), id_(id) {}
    void Disconnect() {
        if (auto core = core_.lock()) core->Disconnect(id_);
        core_.reset();
    }
    bool Connected() const { return !core_.expired() && id_ != 0; }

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

    // Adds a handler; owner (optional) lets RemoveOwner find it again.
    Connection Add(Handler handler, const void* owner = nullptr) {
        auto slot = std::make_shared<Slot>();
        slot->id = ++core_->nextId;
        slot->owner = owner;
        slot->fn = std::move(handler);
        core_->slots.push_back(slot);
        return Connection(core_, slot->id);
    }
    Connection operator+=(Handler handler) { return Add(std::move(handler)); }

    // Adds a handler that is disconnected just before it first runs.
    Connection AddOnce(Handler handler, const void* owner = nullptr) {
        auto conn = std::make_shared<Connection>();
        *conn = Add(
            [conn, h = std::move(handler)](Args... args) mutable {
                auto keep = std::move(h);
                conn->Disconnect();
                keep(args...);
            },
            owner);
        return *conn;
    }

    void Remove(Connection& c) { c.Disconnect(); }
    // Removes every handler added with this owner.
    void RemoveOwner(const void* owner) {
        for (auto& s : core_->slots)
            if (s->owner == owner) s->alive = false;
        std::erase_if(core_->slots, [owner](auto& s) { return s->owner == owner; });
    }
    void Clear() {
        for (auto& s : core_->slots) s->alive = false;
        core_->slots.clear();
    }

    bool HasHandlers() const { return !core_->slots.empty(); }
    std::size_t Count() const { return core_->slots.size(); }

    void Invoke(Args... args) const {
        if (core_->slots.empty()) return;
        auto snapshot = core_->slots;  // shared slots: removal marks them dead
        auto keepAlive = core_;        // a handler may destroy the event's owner
        for (auto& s : snapshot) {
            if (!s->alive) continue;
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
    };
    std::shared_ptr<Core> core_;
};

}  // namespace engine
