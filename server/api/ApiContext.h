#pragma once
// What every handler may use: the storage, the question bank, the game's identity at
// this backend, the session lifetime and the clock (swapped for a manual one in tests).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "server/api/PushSender.h"
#include "server/api/RequestThrottle.h"
#include "server/api/SocialFriendSource.h"
#include "server/api/SocialTokenVerifier.h"
#include "server/model/ActivityTracker.h"
#include "server/model/QuestionBankSource.h"
#include "server/model/RoomStore.h"
#include "server/store/PlayerStateStore.h"
#include "server/store/QuestionReportStore.h"
#include "server/store/SocialStore.h"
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
    // The rooms shared by several server processes; none: this process's memory.
    std::shared_ptr<RoomStore> sharedRooms;
    // Runs work that waits on storage off the thread a shared store answered on (the
    // Redis rooms' own, which every room reply goes through); none: on that thread.
    std::function<void(std::function<void()>)> blockingWork;
    // Where several server processes share who was online lately; none: this process's memory.
    std::shared_ptr<ActivityShare> sharedActivity;
    // Vouches for the access token of a social login. The server installs the sandbox
    // network's when none is given; without one, social logins are refused.
    std::shared_ptr<SocialTokenVerifier> socialTokens;
    // Friends, challenges, scoreboards and the leaderboard; set by whoever starts the
    // service (those endpoints answer a storage failure without it).
    std::shared_ptr<SocialStore> social;
    // Names the caller's friends on the social network. The server installs the sandbox
    // network's; without one, only friendships made at this backend count.
    std::shared_ptr<SocialFriendSource> socialFriends;
    // Announces friends' challenges and alerts on the addressee's device. The server
    // installs the sandbox push service's; without one, nothing is announced.
    std::shared_ptr<PushSender> push;
    // A friend challenge nobody answered expires after this long.
    std::int64_t challengeExpirySeconds = 120;
    // A player whose last authenticated request is this recent is online.
    std::int64_t onlineSeconds = 60;
    // A win counts against a player only when the two were in one room this recently.
    std::int64_t meetingWindowSeconds = 20 * 60;
    // Rate limits of calls that come over HTTP (Api::Handle, used by tests and tools in
    // the same process, is never limited).
    RateLimitOptions limits;
};

struct ApiContext {
    Storage& storage;
    QuestionBankSource& bank;  // take Current() once per request and keep it to the end
    ApiConfig config;
    std::function<std::int64_t()> now;  // Unix seconds
    std::shared_ptr<RoomStore> rooms;   // in this process's memory; a shared store may replace it
    std::shared_ptr<ActivityTracker> activity = std::make_shared<ActivityTracker>();
};

}  // namespace server
