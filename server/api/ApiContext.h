#pragma once
// What every handler may use: the storage, the question bank, the game's identity at
// this backend, the session lifetime and the clock (swapped for a manual one in tests).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "server/api/SocialTokenVerifier.h"
#include "server/model/QuestionBank.h"
#include "server/model/RoomStore.h"
#include "server/store/PlayerStateStore.h"
#include "server/store/QuestionReportStore.h"
#include "server/store/Storage.h"

namespace server {

struct ApiConfig {
    std::string gameId = "parvel_trip";
    std::int64_t tokenLifetimeSeconds = 30LL * 24 * 3600;
    // The operator's catalogue of offers, odds tables, daily challenges and special
    // events; read at each call, so edits apply without a restart. None: empty.
    std::filesystem::path catalogueFile;
    // Where cloud saves, player data and timers are kept; set by whoever starts the
    // service (the player-state endpoints answer a storage failure without it).
    std::shared_ptr<PlayerStateStore> playerState;
    // Where players' question reports go; without one a report is a storage failure.
    std::shared_ptr<QuestionReportStore> questionReports;
    RoomOptions rooms;
    // Vouches for the access token of a social login. The server installs the sandbox
    // network's when none is given; without one, social logins are refused.
    std::shared_ptr<SocialTokenVerifier> socialTokens;
};

struct ApiContext {
    Storage& storage;
    const QuestionBank& bank;
    ApiConfig config;
    std::function<std::int64_t()> now;  // Unix seconds
    std::shared_ptr<RoomStore> rooms;   // in this process's memory; a shared store may replace it
};

}  // namespace server
