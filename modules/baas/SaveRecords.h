#pragma once
// Request and result records of the cloud save, the account saves by slot, the player
// data and the server timers.
#include <cstdint>
#include <optional>
#include <string>

#include "modules/baas/PlayerRecords.h"
#include "modules/baas/Request.h"
#include "modules/baas/Result.h"

namespace Tovaro::BaaS {

struct SynchronizerSaveRequest : request {
    std::optional<std::string> Value;  // the cloud-save payload text
    int32_t Ver = 0;                   // the local data version
    std::optional<std::string> SaveKey;  // the same for a payload sent again
};

struct SynchronizerLoadRequest : request {};

struct SynchronizerSaveResult : result {
    static constexpr std::string_view TypeName = "SynchronizerSaveResult";

    int32_t Ver = 0;  // the version the backend now holds

    void Read(JsonFields& f) {
        result::Read(f);
        f("Ver", Ver);
    }
};

struct SynchronizerLoadResult : result {
    static constexpr std::string_view TypeName = "SynchronizerLoadResult";

    std::string Value;
    int32_t Ver = 0;

    void Read(JsonFields& f) {
        result::Read(f);
        f("Value", Value)("Ver", Ver);
    }
};

struct UpdateAccountSaveRequest : request {
    std::optional<std::string> Type;  // the slot
    std::optional<std::string> Value;
};

struct GetAccountSaveRequest : request {
    std::optional<std::string> Type;
};

struct GetAccountSaveResult : result {
    static constexpr std::string_view TypeName = "GetAccountSaveResult";

    std::string Value;
    std::string LastUpdated;  // ISO-8601 UTC

    void Read(JsonFields& f) {
        result::Read(f);
        f("Value", Value)("LastUpdated", LastUpdated);
    }
};

struct UpdatePlayerDataRequest : request {
    VornaPlayerData Data;
};

struct GetPlayerDataRequest : request {};

struct UpdatePlayerDataResult : result {
    static constexpr std::string_view TypeName = "UpdatePlayerDataResult";

    player Player;

    void Read(JsonFields& f) {
        result::Read(f);
        f("Player", Player);
    }
};

struct GetPlayerDataResult : result {
    static constexpr std::string_view TypeName = "GetPlayerDataResult";

    playerData Data;

    void Read(JsonFields& f) {
        result::Read(f);
        f("Data", Data);
    }
};

struct StartTimerRequest : request {
    std::optional<std::string> Name;
    int32_t Duration = 0;  // seconds
};

struct TimerCheckInRequest : request {
    std::optional<std::string> Name;
};

struct StartTimerResult : result {
    static constexpr std::string_view TypeName = "StartTimerResult";

    int32_t Duration = 0;   // seconds
    int32_t StartTime = 0;  // Unix seconds

    void Read(JsonFields& f) {
        result::Read(f);
        f("Duration", Duration)("StartTime", StartTime);
    }
};

struct TimerCheckInResult : result {
    static constexpr std::string_view TypeName = "TimerCheckInResult";
};

}  // namespace Tovaro::BaaS
