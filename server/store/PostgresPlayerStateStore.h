/*
 * Declares the PostgreSQL form of the player state interface. Its methods share one
 * PostgresDatabase and keep no player data in memory, so what one process writes is what the next
 * read in another process finds. Results separate a failed database, given as an error, from a
 * missing row, given as an empty optional, false or a default value.
 */
#pragma once
// The player state in a PostgreSQL database shared by several server processes. The
// version rule of cloud saves is one compare-and-set statement, so of two processes
// saving one version only one succeeds.
#include <memory>

#include "server/store/PlayerStateStore.h"
#include "server/store/PostgresDatabase.h"

namespace server {

// The object has no lock of its own: its one field is set in the constructor, and concurrent calls
// meet in the connection pool.
class PostgresPlayerStateStore final : public PlayerStateStore {
public:
    explicit PostgresPlayerStateStore(std::shared_ptr<PostgresDatabase> database) : database_(std::move(database)) {}

    Expected<std::optional<CloudSave>> LoadCloudSave(std::int64_t accountId) override;
    // `expected` is the version the caller last saw, empty for none. `key` identifies one save
    // attempt so that its repetition can be recognised; an empty key turns that off.
    Expected<CloudSaveOutcome> StoreCloudSave(std::int64_t accountId, std::optional<std::int64_t> expected,
                                              std::int64_t newVersion, const CloudMerge& merge, std::int64_t now,
                                              std::string_view key) override;
    Expected<std::optional<std::int64_t>> CloudSaveVersion(std::int64_t accountId) override;
    Expected<Done> PutPlayerData(std::int64_t accountId, std::string_view game, const PlayerData& data,
                                 std::int64_t now) override;
    Expected<std::optional<PlayerData>> GetPlayerData(std::int64_t accountId, std::string_view game) override;
    Expected<bool> StartTimer(std::int64_t accountId, std::string_view name, const StoredTimer& timer) override;
    Expected<std::optional<StoredTimer>> FindTimer(std::int64_t accountId, std::string_view name) override;
    Expected<bool> EndTimer(std::int64_t accountId, std::string_view name) override;
    Expected<Done> PutSlotSave(std::int64_t accountId, std::string_view slot, std::string_view value,
                               std::int64_t now) override;
    Expected<std::optional<SlotSave>> GetSlotSave(std::int64_t accountId, std::string_view slot) override;
    Expected<bool> Mark(std::int64_t accountId, std::string_view kind, std::string_view key,
                        std::int64_t now) override;
    Expected<bool> IsMarked(std::int64_t accountId, std::string_view kind, std::string_view key) override;
    Expected<bool> RecordPurchase(std::int64_t accountId, std::string_view productId, std::string_view tokenDigest,
                                  std::int64_t now) override;
    Expected<Retention> GetRetention(std::int64_t accountId) override;
    Expected<bool> RetentionCheckIn(std::int64_t accountId, std::int64_t day) override;

private:
    // Runs one statement on a borrowed connection. Two calls may use different connections and are
    // not one transaction.
    Expected<PgResult> One(std::string_view what, std::string_view sql, std::initializer_list<PgParam> params);
    // A statement that changes rows: whether it changed any.
    Expected<bool> Change(std::string_view what, std::string_view sql, std::initializer_list<PgParam> params);

    // Shared ownership keeps the pool open for as long as this store exists.
    std::shared_ptr<PostgresDatabase> database_;
};

}  // namespace server
