#pragma once
// Connections a test keeps for as long as it runs: `subs += event.Add(...)`. Dropping the
// holder disconnects them all, so no handler outlives the test that added it.
#include <vector>

#include "engine/Event.h"

namespace testutil {

class Subscriptions {
public:
    Subscriptions& operator+=(engine::Connection c) {
        kept_.emplace_back(std::move(c));
        return *this;
    }
    void Clear() { kept_.clear(); }

private:
    std::vector<engine::ScopedConnection> kept_;
};

}  // namespace testutil
