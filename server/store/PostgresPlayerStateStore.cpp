/*
 * Saves and reads a player's cloud save, game data, timers, account slots, marks, purchases and
 * retention days with single SQL statements. A method passes a label, a statement and its
 * parameters to One, which borrows a pooled connection and turns a database failure into a
 * StoreError. Readers map row 0 to a value, and the lookups that can miss return an empty
 * optional, so absence is not an error. Where the caller needs to know whether something changed,
 * Change reports the affected row count as a bool. StoreCloudSave alone takes several steps, a
 * read, a merge and a conditional write, repeated when the write loses a race.
 */
#include "server/store/PostgresPlayerStateStore.h"

#include "server/store/PostgresStorage.h"

namespace server {
namespace {

// COALESCE turns a NULL save_key into an empty string, which StoreCloudSave does not accept as a
// match for a repeated save.
constexpr std::string_view kReadCloudSave =
    "SELECT payload, version, COALESCE(save_key, '') FROM cloud_saves WHERE account_id = $1";
// The compare-and-set: a first save inserts; a later one replaces the row only while it
// still holds the version this save was judged against ($6, NULL when there was none).
// No other process can slip a save in between: the row is changed by this statement or
// by none.
constexpr std::string_view kWriteCloudSave =
    "INSERT INTO cloud_saves(account_id, payload, version, updated_at, save_key) VALUES($1, $2, $3, $4, $5) "
    "ON CONFLICT(account_id) DO UPDATE SET payload = excluded.payload, version = excluded.version, "
    "updated_at = excluded.updated_at, save_key = excluded.save_key WHERE cloud_saves.version = $6";
// One row per account and game: a later write replaces both values and the time together.
constexpr std::string_view kWritePlayerData =
    "INSERT INTO player_data(account_id, game, castle_node, persoal_score, updated_at) VALUES($1, $2, $3, $4, $5) "
    "ON CONFLICT(account_id, game) DO UPDATE SET castle_node = excluded.castle_node, "
    "persoal_score = excluded.persoal_score, updated_at = excluded.updated_at";
constexpr std::string_view kReadPlayerData =
    "SELECT castle_node, persoal_score FROM player_data WHERE account_id = $1 AND game = $2";
// DO NOTHING keeps the timer that is already running with its first start time and duration; the
// affected count of 0 then tells StartTimer that nothing was started.
constexpr std::string_view kStartTimer =
    "INSERT INTO timers(account_id, name, start_time, duration) VALUES($1, $2, $3, $4) ON CONFLICT DO NOTHING";
constexpr std::string_view kReadTimer = "SELECT start_time, duration FROM timers WHERE account_id = $1 AND name = $2";
constexpr std::string_view kEndTimer = "DELETE FROM timers WHERE account_id = $1 AND name = $2";
constexpr std::string_view kWriteSlot =
    "INSERT INTO slot_saves(account_id, slot, value, updated_at) VALUES($1, $2, $3, $4) "
    "ON CONFLICT(account_id, slot) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at";
constexpr std::string_view kReadSlot = "SELECT value, updated_at FROM slot_saves WHERE account_id = $1 AND slot = $2";
// Marking twice keeps the first marked_at, and the second call changes no row.
constexpr std::string_view kMark =
    "INSERT INTO player_marks(account_id, kind, key, marked_at) VALUES($1, $2, $3, $4) ON CONFLICT DO NOTHING";
constexpr std::string_view kIsMarked = "SELECT 1 FROM player_marks WHERE account_id = $1 AND kind = $2 AND key = $3";
// A purchase that conflicts with a stored row leaves that row as it was, so the account that
// reported it first keeps it and the later report counts no change.
constexpr std::string_view kRecordPurchase =
    "INSERT INTO purchases(token_digest, account_id, product_id, reported_at) VALUES($1, $2, $3, $4) "
    "ON CONFLICT DO NOTHING";
constexpr std::string_view kReadRetention = "SELECT day_count, last_day FROM retention WHERE account_id = $1";
// The streak rule in one statement. With last_day 100 and day_count 3, day 101 gives 4, while day
// 103 restarts at 1. Day 101 sent again, or an earlier day, fails the final WHERE and changes
// nothing, so a day is counted once even when two processes check in together. A player without a
// row starts at 1.
constexpr std::string_view kRetentionCheckIn =
    "INSERT INTO retention(account_id, day_count, last_day) VALUES($1, 1, $2) "
    "ON CONFLICT(account_id) DO UPDATE SET "
    "day_count = CASE WHEN retention.last_day = $2 - 1 THEN retention.day_count + 1 ELSE 1 END, last_day = $2 "
    "WHERE retention.last_day < $2";

}  // namespace

// The connection goes back to the pool as soon as Exec returns, so callers read the rows without
// holding it. The label `what` goes into the failure to tell which operation broke.
Expected<PgResult> PostgresPlayerStateStore::One(std::string_view what, std::string_view sql,
                                                 std::initializer_list<PgParam> params) {
    auto r = database_->With([&](PgConnection& c) { return c.Exec(sql, params); });
    if (!r.Ok()) return PgFailure("player state storage", what, r.Error());
    return r;
}

// An affected count of 0 is a normal answer, false, and stays distinct from a StoreError. This
// relies on the statements using DO NOTHING or a WHERE condition to skip a row without failing.
Expected<bool> PostgresPlayerStateStore::Change(std::string_view what, std::string_view sql,
                                                std::initializer_list<PgParam> params) {
    auto r = One(what, sql, params);
    if (!r) return StoreError{r.Error()};
    return r->Affected() > 0;
}

// The outer Expected carries a database failure, the inner optional the absence of a save. The
// statement also selects the save key, which is not handed out here.
Expected<std::optional<CloudSave>> PostgresPlayerStateStore::LoadCloudSave(std::int64_t accountId) {
    auto r = One("read cloud save", kReadCloudSave, {accountId});
    if (!r) return StoreError{r.Error()};
    if (r->Rows() == 0) return std::optional<CloudSave>{};
    return std::optional<CloudSave>(CloudSave{r->Text(0, 0), r->Int(0, 1)});
}

// Goes through LoadCloudSave, so the payload is fetched too although just the version is returned.
Expected<std::optional<std::int64_t>> PostgresPlayerStateStore::CloudSaveVersion(std::int64_t accountId) {
    auto save = LoadCloudSave(accountId);
    if (!save) return StoreError{save.Error()};
    if (!*save) return std::optional<std::int64_t>{};
    return std::optional<std::int64_t>{(*save)->version};
}

// Example: version 4 is stored and a save arrives with expected 4 and newVersion 5. If another
// process writes its own version 5 after the read, the write finds no row at version 4 and changes
// nothing; the next round reads 5 and answers WrongVersion. No transaction or connection is held
// while `merge` runs.
Expected<CloudSaveOutcome> PostgresPlayerStateStore::StoreCloudSave(std::int64_t accountId,
                                                                    std::optional<std::int64_t> expected,
                                                                    std::int64_t newVersion, const CloudMerge& merge,
                                                                    std::int64_t now, std::string_view key) {
    // Read, judge, then compare-and-set. When another process changed the row in
    // between, the write changes nothing and the save is judged again on what it wrote.
    constexpr int kAttempts = 8;
    // `merge` may be called once per round, up to 8 times, with a different current save each
    // time, so it must not depend on being called once.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        auto read = One("read cloud save", kReadCloudSave, {accountId});
        if (!read) return StoreError{read.Error()};
        std::optional<CloudSave> current;
        std::string storedKey;
        if (read->Rows() > 0) {
            current = CloudSave{read->Text(0, 0), read->Int(0, 1)};
            storedKey = read->Text(0, 2);
        }
        // This check has to come before the version check. A client that repeats a save whose
        // answer was lost still sends the old expected version: with expected 4, newVersion 5 and
        // 5 already stored under the same key, it gets Repeated here, where the next line would
        // say WrongVersion.
        if (current && !key.empty() && key == storedKey && newVersion == current->version)
            return CloudSaveOutcome::Repeated;
        // An empty `expected` differs from any stored version, so a caller that believes there is
        // no save is refused when one exists. With no stored save, `expected` is not looked at.
        if (current && expected != current->version) return CloudSaveOutcome::WrongVersion;
        // A merge that yields no payload ends the save with nothing written.
        auto payload = merge(current);
        if (!payload) return CloudSaveOutcome::Refused;
        // NULL is never equal to a version in SQL. If a row has appeared since an empty read, the
        // update part matches nothing and the first save of another process is not overwritten.
        const PgParam judged = current ? PgParam(current->version) : PgParam(std::nullopt);
        auto write = database_->With([&](PgConnection& c) {
            return c.Exec(kWriteCloudSave, {accountId, std::string_view(*payload), newVersion, now, key, judged});
        });
        if (!write.Ok()) return PgFailure("player state storage", "write cloud save", write.Error());
        // Zero affected rows means the row no longer holds the judged version, which is not a
        // failure: the loop reads and judges again.
        if (write.Affected() == 1) return CloudSaveOutcome::Saved;
    }
    // Reached when all 8 rounds lost their race; it is reported as a storage failure, not as one
    // of the outcomes.
    return PgFailure("player state storage", "write cloud save", "the save kept meeting other saves of the player");
}

Expected<Done> PostgresPlayerStateStore::PutPlayerData(std::int64_t accountId, std::string_view game,
                                                       const PlayerData& data, std::int64_t now) {
    auto r = One("write player data", kWritePlayerData,
                 {accountId, game, std::string_view(data.castleNode), data.personalScore, now});
    if (!r) return StoreError{r.Error()};
    return Done{};
}

Expected<std::optional<PlayerData>> PostgresPlayerStateStore::GetPlayerData(std::int64_t accountId,
                                                                            std::string_view game) {
    auto r = One("read player data", kReadPlayerData, {accountId, game});
    if (!r) return StoreError{r.Error()};
    if (r->Rows() == 0) return std::optional<PlayerData>{};
    return std::optional<PlayerData>(PlayerData{r->Text(0, 0), r->Double(0, 1)});
}

// False means that a timer of this name was already there, and its times stay unchanged.
Expected<bool> PostgresPlayerStateStore::StartTimer(std::int64_t accountId, std::string_view name,
                                                    const StoredTimer& timer) {
    return Change("start timer", kStartTimer, {accountId, name, timer.startTime, timer.duration});
}

Expected<std::optional<StoredTimer>> PostgresPlayerStateStore::FindTimer(std::int64_t accountId,
                                                                         std::string_view name) {
    auto r = One("read timer", kReadTimer, {accountId, name});
    if (!r) return StoreError{r.Error()};
    if (r->Rows() == 0) return std::optional<StoredTimer>{};
    return std::optional<StoredTimer>(StoredTimer{r->Int(0, 0), r->Int(0, 1)});
}

// Of two calls that end the same timer, one deletes the row and gets true, the other gets false.
// That makes the result usable as a claim on the finished timer.
Expected<bool> PostgresPlayerStateStore::EndTimer(std::int64_t accountId, std::string_view name) {
    return Change("end timer", kEndTimer, {accountId, name});
}

Expected<Done> PostgresPlayerStateStore::PutSlotSave(std::int64_t accountId, std::string_view slot,
                                                     std::string_view value, std::int64_t now) {
    auto r = One("write account save", kWriteSlot, {accountId, slot, value, now});
    if (!r) return StoreError{r.Error()};
    return Done{};
}

Expected<std::optional<SlotSave>> PostgresPlayerStateStore::GetSlotSave(std::int64_t accountId,
                                                                        std::string_view slot) {
    auto r = One("read account save", kReadSlot, {accountId, slot});
    if (!r) return StoreError{r.Error()};
    if (r->Rows() == 0) return std::optional<SlotSave>{};
    return std::optional<SlotSave>(SlotSave{r->Text(0, 0), r->Int(0, 1)});
}

Expected<bool> PostgresPlayerStateStore::Mark(std::int64_t accountId, std::string_view kind, std::string_view key,
                                              std::int64_t now) {
    return Change("mark", kMark, {accountId, kind, key, now});
}

// The query selects a constant, since the presence of a row is the whole answer.
Expected<bool> PostgresPlayerStateStore::IsMarked(std::int64_t accountId, std::string_view kind,
                                                  std::string_view key) {
    auto r = One("read mark", kIsMarked, {accountId, kind, key});
    if (!r) return StoreError{r.Error()};
    return r->Rows() > 0;
}

Expected<bool> PostgresPlayerStateStore::RecordPurchase(std::int64_t accountId, std::string_view productId,
                                                        std::string_view tokenDigest, std::int64_t now) {
    return Change("record purchase", kRecordPurchase, {tokenDigest, accountId, productId, now});
}

// A player who never checked in gets a default Retention, not an error or an empty optional.
Expected<Retention> PostgresPlayerStateStore::GetRetention(std::int64_t accountId) {
    auto r = One("read retention", kReadRetention, {accountId});
    if (!r) return StoreError{r.Error()};
    if (r->Rows() == 0) return Retention{};
    return Retention{r->Int(0, 0), r->Int(0, 1)};
}

// True when this call counted the day, false when that day or a later one is already recorded.
Expected<bool> PostgresPlayerStateStore::RetentionCheckIn(std::int64_t accountId, std::int64_t day) {
    return Change("retention check-in", kRetentionCheckIn, {accountId, day});
}

}  // namespace server
