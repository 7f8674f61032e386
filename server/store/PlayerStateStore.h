#pragma once
// What the backend keeps of a player's own state: the cloud save, the per-game player
// data, server timers, account saves by slot, and the records of the catalogue services
// (offers taken, purchases reported, daily check-ins). Kept apart from Storage so that
// each can move to another database on its own. Implementations are thread-safe.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "server/store/Expected.h"

namespace server {

struct CloudSave {
    std::string payload;
    std::int64_t version = 0;
};

// Makes the payload to store from the one stored now (absent for a first save);
// nullopt refuses the save (the reason stays with the caller).
using CloudMerge = std::function<std::optional<std::string>(const std::optional<CloudSave>& current)>;

// Repeated: the save carried the key of the save that made the stored version, which is
// then left as it is.
enum class CloudSaveOutcome { Saved, WrongVersion, Refused, Repeated };

struct PlayerData {
    std::string castleNode;
    double personalScore = 0;
};

struct StoredTimer {
    std::int64_t startTime = 0;
    std::int64_t duration = 0;
};

struct SlotSave {
    std::string value;
    std::int64_t updatedAt = 0;
};

struct Retention {
    std::int64_t count = 0;    // days in a row
    std::int64_t lastDay = -1; // day number (Unix seconds / 86400) of the last check-in
};

class PlayerStateStore {
public:
    virtual ~PlayerStateStore() = default;

    virtual Expected<std::optional<CloudSave>> LoadCloudSave(std::int64_t accountId) = 0;
    // Compare-and-set in one transaction: the save goes through only when the stored
    // version is `expected` (any version when nothing is stored yet); the new version
    // is then `newVersion`. A crash leaves the old save or the new one. A non-empty
    // `key` is kept with the new version; a later save with the same key and
    // `newVersion` equal to the stored version is Repeated.
    virtual Expected<CloudSaveOutcome> StoreCloudSave(std::int64_t accountId,
                                                      std::optional<std::int64_t> expected,
                                                      std::int64_t newVersion, const CloudMerge& merge,
                                                      std::int64_t now, std::string_view key) = 0;
    // StoreCloudSave without waiting for its commit. This default makes the blocking call.
    virtual void StoreCloudSaveAsync(std::int64_t accountId, std::optional<std::int64_t> expected,
                                     std::int64_t newVersion, CloudMerge merge, std::int64_t now, std::string key,
                                     Completion<CloudSaveOutcome> done) {
        done(StoreCloudSave(accountId, expected, newVersion, merge, now, key));
    }
    // The stored version, for telling the caller what it should have sent.
    virtual Expected<std::optional<std::int64_t>> CloudSaveVersion(std::int64_t accountId) = 0;

    virtual Expected<Done> PutPlayerData(std::int64_t accountId, std::string_view game, const PlayerData& data,
                                         std::int64_t now) = 0;
    virtual Expected<std::optional<PlayerData>> GetPlayerData(std::int64_t accountId, std::string_view game) = 0;

    // False when a timer of that name is already running for the account.
    virtual Expected<bool> StartTimer(std::int64_t accountId, std::string_view name, const StoredTimer& timer) = 0;
    virtual Expected<std::optional<StoredTimer>> FindTimer(std::int64_t accountId, std::string_view name) = 0;
    // False when there was no such timer.
    virtual Expected<bool> EndTimer(std::int64_t accountId, std::string_view name) = 0;

    virtual Expected<Done> PutSlotSave(std::int64_t accountId, std::string_view slot, std::string_view value,
                                       std::int64_t now) = 0;
    // PutSlotSave without waiting for its commit. This default makes the blocking call.
    virtual void PutSlotSaveAsync(std::int64_t accountId, std::string slot, std::string value, std::int64_t now,
                                  Completion<Done> done) {
        done(PutSlotSave(accountId, slot, value, now));
    }
    virtual Expected<std::optional<SlotSave>> GetSlotSave(std::int64_t accountId, std::string_view slot) = 0;

    // A once-only mark (an offer taken, a daily challenge check-in): false when the same
    // kind and key were marked before for the account.
    virtual Expected<bool> Mark(std::int64_t accountId, std::string_view kind, std::string_view key,
                                std::int64_t now) = 0;
    virtual Expected<bool> IsMarked(std::int64_t accountId, std::string_view kind, std::string_view key) = 0;

    // False when the purchase token (its digest) was reported before, by anyone.
    virtual Expected<bool> RecordPurchase(std::int64_t accountId, std::string_view productId,
                                          std::string_view tokenDigest, std::int64_t now) = 0;

    virtual Expected<Retention> GetRetention(std::int64_t accountId) = 0;
    // Stores the check-in of `day` unless that day was checked in already (false then).
    virtual Expected<bool> RetentionCheckIn(std::int64_t accountId, std::int64_t day) = 0;
};

}  // namespace server
