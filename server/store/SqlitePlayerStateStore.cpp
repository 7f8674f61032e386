#include "server/store/SqlitePlayerStateStore.h"

#include <cstdlib>

#include "server/Log.h"
#include "server/store/GameDatabase.h"

namespace server {

Expected<std::unique_ptr<SqlitePlayerStateStore>> SqlitePlayerStateStore::Open(const std::filesystem::path& file) {
    std::unique_ptr<SqlitePlayerStateStore> s(new SqlitePlayerStateStore());
    std::string error;
    if (!OpenGameDatabase(s->db_, file, error)) return StoreError{file.string() + ": " + error};
    return s;
}

StoreError SqlitePlayerStateStore::Fail(std::string_view what) {
    std::string message = std::string(what) + ": " + db_.LastError();
    Log::Error("player state storage: {}", message);
    return StoreError{std::move(message)};
}

Expected<bool> SqlitePlayerStateStore::Change(std::string_view what, Statement& statement) {
    if (!statement.Valid()) return Fail(what);
    const int rc = statement.Step();
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE) return false;
    if (rc != SQLITE_DONE) return Fail(what);
    return sqlite3_changes(db_.Handle()) > 0;
}

Expected<std::optional<CloudSave>> SqlitePlayerStateStore::LoadCloudSave(std::int64_t accountId) {
    std::lock_guard lock(mutex_);
    Statement read(db_.Handle(), "SELECT payload, version FROM cloud_saves WHERE account_id = ?1");
    if (!read.Valid()) return Fail("read cloud save");
    read.Bind(1, accountId);
    const int rc = read.Step();
    if (rc == SQLITE_DONE) return std::optional<CloudSave>{};
    if (rc != SQLITE_ROW) return Fail("read cloud save");
    return std::optional<CloudSave>{CloudSave{read.Text(0), read.Int(1)}};
}

Expected<std::optional<std::int64_t>> SqlitePlayerStateStore::CloudSaveVersion(std::int64_t accountId) {
    auto save = LoadCloudSave(accountId);
    if (!save) return StoreError{save.Error()};
    if (!*save) return std::optional<std::int64_t>{};
    return std::optional<std::int64_t>{(*save)->version};
}

Expected<CloudSaveOutcome> SqlitePlayerStateStore::StoreCloudSave(std::int64_t accountId,
                                                                  std::optional<std::int64_t> expected,
                                                                  std::int64_t newVersion, const CloudMerge& merge,
                                                                  std::int64_t now, std::string_view key) {
    std::lock_guard lock(mutex_);
    // BEGIN IMMEDIATE: the read, the version test and the write are one step, so two
    // saves of one version can never both go through.
    Transaction tx(db_);
    if (!tx.Started()) return Fail("begin cloud save");
    std::optional<CloudSave> current;
    std::string storedKey;
    {
        Statement read(db_.Handle(),
                       "SELECT payload, version, COALESCE(save_key, '') FROM cloud_saves WHERE account_id = ?1");
        if (!read.Valid()) return Fail("read cloud save");
        read.Bind(1, accountId);
        const int rc = read.Step();
        if (rc == SQLITE_ROW) {
            current = CloudSave{read.Text(0), read.Int(1)};
            storedKey = read.Text(2);
        } else if (rc != SQLITE_DONE) {
            return Fail("read cloud save");
        }
    }
    // The same save again (its reply was lost): it is already in.
    if (current && !key.empty() && key == storedKey && newVersion == current->version)
        return CloudSaveOutcome::Repeated;
    if (current && expected != current->version) return CloudSaveOutcome::WrongVersion;
    auto payload = merge(current);
    if (!payload) return CloudSaveOutcome::Refused;
    Statement write(db_.Handle(),
        "INSERT INTO cloud_saves(account_id, payload, version, updated_at, save_key) VALUES(?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT(account_id) DO UPDATE SET payload = excluded.payload, version = excluded.version, "
        "updated_at = excluded.updated_at, save_key = excluded.save_key");
    if (!write.Valid()) return Fail("write cloud save");
    write.Bind(1, accountId).Bind(2, std::string_view(*payload)).Bind(3, newVersion).Bind(4, now).Bind(5, key);
    if (write.Step() != SQLITE_DONE) return Fail("write cloud save");
    if (!tx.Commit()) return Fail("commit cloud save");
    return CloudSaveOutcome::Saved;
}

Expected<Done> SqlitePlayerStateStore::PutPlayerData(std::int64_t accountId, std::string_view game,
                                                     const PlayerData& data, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Statement write(db_.Handle(),
        "INSERT INTO player_data(account_id, game, castle_node, persoal_score, updated_at) "
        "VALUES(?1, ?2, ?3, CAST(?4 AS REAL), ?5) ON CONFLICT(account_id, game) DO UPDATE SET "
        "castle_node = excluded.castle_node, persoal_score = excluded.persoal_score, "
        "updated_at = excluded.updated_at");
    if (!write.Valid()) return Fail("write player data");
    const std::string score = std::to_string(data.personalScore);
    write.Bind(1, accountId).Bind(2, game).Bind(3, std::string_view(data.castleNode)).Bind(4, std::string_view(score)).Bind(5, now);
    if (write.Step() != SQLITE_DONE) return Fail("write player data");
    return Done{};
}

Expected<std::optional<PlayerData>> SqlitePlayerStateStore::GetPlayerData(std::int64_t accountId,
                                                                          std::string_view game) {
    std::lock_guard lock(mutex_);
    Statement read(db_.Handle(),
        "SELECT castle_node, CAST(persoal_score AS TEXT) FROM player_data WHERE account_id = ?1 AND game = ?2");
    if (!read.Valid()) return Fail("read player data");
    read.Bind(1, accountId).Bind(2, game);
    const int rc = read.Step();
    if (rc == SQLITE_DONE) return std::optional<PlayerData>{};
    if (rc != SQLITE_ROW) return Fail("read player data");
    PlayerData data;
    data.castleNode = read.Text(0);
    data.personalScore = std::strtod(read.Text(1).c_str(), nullptr);
    return std::optional<PlayerData>{std::move(data)};
}

Expected<bool> SqlitePlayerStateStore::StartTimer(std::int64_t accountId, std::string_view name,
                                                  const StoredTimer& timer) {
    std::lock_guard lock(mutex_);
    Statement insert(db_.Handle(),
        "INSERT INTO timers(account_id, name, start_time, duration) VALUES(?1, ?2, ?3, ?4) "
        "ON CONFLICT DO NOTHING");
    if (insert.Valid()) insert.Bind(1, accountId).Bind(2, name).Bind(3, timer.startTime).Bind(4, timer.duration);
    return Change("start timer", insert);
}

Expected<std::optional<StoredTimer>> SqlitePlayerStateStore::FindTimer(std::int64_t accountId,
                                                                       std::string_view name) {
    std::lock_guard lock(mutex_);
    Statement read(db_.Handle(), "SELECT start_time, duration FROM timers WHERE account_id = ?1 AND name = ?2");
    if (!read.Valid()) return Fail("read timer");
    read.Bind(1, accountId).Bind(2, name);
    const int rc = read.Step();
    if (rc == SQLITE_DONE) return std::optional<StoredTimer>{};
    if (rc != SQLITE_ROW) return Fail("read timer");
    return std::optional<StoredTimer>{StoredTimer{read.Int(0), read.Int(1)}};
}

Expected<bool> SqlitePlayerStateStore::EndTimer(std::int64_t accountId, std::string_view name) {
    std::lock_guard lock(mutex_);
    Statement remove(db_.Handle(), "DELETE FROM timers WHERE account_id = ?1 AND name = ?2");
    if (remove.Valid()) remove.Bind(1, accountId).Bind(2, name);
    return Change("end timer", remove);
}

Expected<Done> SqlitePlayerStateStore::PutSlotSave(std::int64_t accountId, std::string_view slot,
                                                   std::string_view value, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Statement write(db_.Handle(),
        "INSERT INTO slot_saves(account_id, slot, value, updated_at) VALUES(?1, ?2, ?3, ?4) "
        "ON CONFLICT(account_id, slot) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at");
    if (!write.Valid()) return Fail("write account save");
    write.Bind(1, accountId).Bind(2, slot).Bind(3, value).Bind(4, now);
    if (write.Step() != SQLITE_DONE) return Fail("write account save");
    return Done{};
}

Expected<std::optional<SlotSave>> SqlitePlayerStateStore::GetSlotSave(std::int64_t accountId,
                                                                      std::string_view slot) {
    std::lock_guard lock(mutex_);
    Statement read(db_.Handle(), "SELECT value, updated_at FROM slot_saves WHERE account_id = ?1 AND slot = ?2");
    if (!read.Valid()) return Fail("read account save");
    read.Bind(1, accountId).Bind(2, slot);
    const int rc = read.Step();
    if (rc == SQLITE_DONE) return std::optional<SlotSave>{};
    if (rc != SQLITE_ROW) return Fail("read account save");
    return std::optional<SlotSave>{SlotSave{read.Text(0), read.Int(1)}};
}

Expected<bool> SqlitePlayerStateStore::Mark(std::int64_t accountId, std::string_view kind, std::string_view key,
                                            std::int64_t now) {
    std::lock_guard lock(mutex_);
    Statement insert(db_.Handle(),
        "INSERT INTO player_marks(account_id, kind, key, marked_at) VALUES(?1, ?2, ?3, ?4) ON CONFLICT DO NOTHING");
    if (insert.Valid()) insert.Bind(1, accountId).Bind(2, kind).Bind(3, key).Bind(4, now);
    return Change("mark", insert);
}

Expected<bool> SqlitePlayerStateStore::IsMarked(std::int64_t accountId, std::string_view kind,
                                                std::string_view key) {
    std::lock_guard lock(mutex_);
    Statement read(db_.Handle(), "SELECT 1 FROM player_marks WHERE account_id = ?1 AND kind = ?2 AND key = ?3");
    if (!read.Valid()) return Fail("read mark");
    read.Bind(1, accountId).Bind(2, kind).Bind(3, key);
    const int rc = read.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Fail("read mark");
    return rc == SQLITE_ROW;
}

Expected<bool> SqlitePlayerStateStore::RecordPurchase(std::int64_t accountId, std::string_view productId,
                                                      std::string_view tokenDigest, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Statement insert(db_.Handle(),
        "INSERT INTO purchases(token_digest, account_id, product_id, reported_at) VALUES(?1, ?2, ?3, ?4) "
        "ON CONFLICT DO NOTHING");
    if (insert.Valid()) insert.Bind(1, tokenDigest).Bind(2, accountId).Bind(3, productId).Bind(4, now);
    return Change("record purchase", insert);
}

Expected<Retention> SqlitePlayerStateStore::GetRetention(std::int64_t accountId) {
    std::lock_guard lock(mutex_);
    Statement read(db_.Handle(), "SELECT day_count, last_day FROM retention WHERE account_id = ?1");
    if (!read.Valid()) return Fail("read retention");
    read.Bind(1, accountId);
    const int rc = read.Step();
    if (rc == SQLITE_DONE) return Retention{};
    if (rc != SQLITE_ROW) return Fail("read retention");
    return Retention{read.Int(0), read.Int(1)};
}

Expected<bool> SqlitePlayerStateStore::RetentionCheckIn(std::int64_t accountId, std::int64_t day) {
    std::lock_guard lock(mutex_);
    // One statement: a day already checked in changes nothing, the next day extends the
    // run, any later day starts a new one.
    Statement write(db_.Handle(),
        "INSERT INTO retention(account_id, day_count, last_day) VALUES(?1, 1, ?2) "
        "ON CONFLICT(account_id) DO UPDATE SET "
        "day_count = CASE WHEN last_day = ?2 - 1 THEN day_count + 1 ELSE 1 END, last_day = ?2 "
        "WHERE last_day < ?2");
    if (write.Valid()) write.Bind(1, accountId).Bind(2, day);
    return Change("retention check-in", write);
}

}  // namespace server
