#pragma once
// The player state in the server's SQLite file, on the SqliteDatabase the process shares
// (reads on its read connections, writes committed in groups; the tables are made by the
// shared migrations).
#include <filesystem>
#include <memory>
#include <string>

#include "server/store/PlayerStateStore.h"
#include "server/store/SqliteDatabase.h"

namespace server {

class SqlitePlayerStateStore final : public PlayerStateStore {
public:
    // Opens the database file (creating it and its schema when needed).
    static Expected<std::unique_ptr<SqlitePlayerStateStore>> Open(const std::filesystem::path& file);
    // Works on a database the process shares between its stores.
    static std::unique_ptr<SqlitePlayerStateStore> Open(std::shared_ptr<SqliteDatabase> database);

    Expected<std::optional<CloudSave>> LoadCloudSave(std::int64_t accountId) override;
    Expected<CloudSaveOutcome> StoreCloudSave(std::int64_t accountId, std::optional<std::int64_t> expected,
                                              std::int64_t newVersion, const CloudMerge& merge,
                                              std::int64_t now, std::string_view key) override;
    void StoreCloudSaveAsync(std::int64_t accountId, std::optional<std::int64_t> expected, std::int64_t newVersion,
                             CloudMerge merge, std::int64_t now, std::string key,
                             Completion<CloudSaveOutcome> done) override;
    Expected<std::optional<std::int64_t>> CloudSaveVersion(std::int64_t accountId) override;
    Expected<Done> PutPlayerData(std::int64_t accountId, std::string_view game, const PlayerData& data,
                                 std::int64_t now) override;
    Expected<std::optional<PlayerData>> GetPlayerData(std::int64_t accountId, std::string_view game) override;
    Expected<bool> StartTimer(std::int64_t accountId, std::string_view name, const StoredTimer& timer) override;
    Expected<std::optional<StoredTimer>> FindTimer(std::int64_t accountId, std::string_view name) override;
    Expected<bool> EndTimer(std::int64_t accountId, std::string_view name) override;
    Expected<Done> PutSlotSave(std::int64_t accountId, std::string_view slot, std::string_view value,
                               std::int64_t now) override;
    void PutSlotSaveAsync(std::int64_t accountId, std::string slot, std::string value, std::int64_t now,
                          Completion<Done> done) override;
    Expected<std::optional<SlotSave>> GetSlotSave(std::int64_t accountId, std::string_view slot) override;
    Expected<bool> Mark(std::int64_t accountId, std::string_view kind, std::string_view key,
                        std::int64_t now) override;
    Expected<bool> IsMarked(std::int64_t accountId, std::string_view kind, std::string_view key) override;
    Expected<bool> RecordPurchase(std::int64_t accountId, std::string_view productId,
                                  std::string_view tokenDigest, std::int64_t now) override;
    Expected<Retention> GetRetention(std::int64_t accountId) override;
    Expected<bool> RetentionCheckIn(std::int64_t accountId, std::int64_t day) override;

private:
    explicit SqlitePlayerStateStore(std::shared_ptr<SqliteDatabase> database) : database_(std::move(database)) {}
    static StoreError Fail(std::string_view what, const std::string& reason);
    // What a write job left for its caller, read once its transaction has ended.
    struct ChangeRun {
        bool changed = false;
        std::string reason;  // the job's own failure
    };
    struct CloudSaveRun {
        CloudSaveOutcome outcome = CloudSaveOutcome::Saved;
        std::string reason;
    };
    static SqliteDatabase::WriteJob ChangeJob(std::string_view sql, std::function<void(Statement&)> bind,
                                              std::shared_ptr<ChangeRun> run);
    static Expected<bool> ChangeResult(std::string_view what, const ChangeRun& run, bool committed);
    static SqliteDatabase::WriteJob CloudSaveJob(std::int64_t accountId, std::optional<std::int64_t> expected,
                                                 std::int64_t newVersion, CloudMerge merge, std::int64_t now,
                                                 std::string key, std::shared_ptr<CloudSaveRun> run);
    static Expected<CloudSaveOutcome> CloudSaveResult(const CloudSaveRun& run, bool committed);
    // Runs one statement that changes rows, with its values bound by `bind`; true when it
    // changed any, false when it changed none or hit a uniqueness constraint.
    Expected<bool> Change(std::string_view what, std::string_view sql, const std::function<void(Statement&)>& bind);
    // Runs a query expected to give at most one row; `row` reads it.
    template <class T>
    Expected<std::optional<T>> ReadRow(std::string_view what, std::string_view sql,
                                       const std::function<void(Statement&)>& bind,
                                       const std::function<T(const Statement&)>& row);

    std::shared_ptr<SqliteDatabase> database_;
};

}  // namespace server
