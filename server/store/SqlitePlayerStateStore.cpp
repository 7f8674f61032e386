/*
 * Maps each player-state operation to one fixed SQL text, run as a write job or a leased read.
 * Writes go through ChangeJob or CloudSaveJob, which leave their findings in a shared run object;
 * once the transaction has ended, ChangeResult or CloudSaveResult combines that with the commit's
 * result. The blocking and the queued forms share these jobs, so they decide alike. Reads go
 * through ReadRow, which keeps a missing row apart from an error.
 */
#include "server/store/SqlitePlayerStateStore.h"

#include <cstdlib>

#include "server/Log.h"

namespace server {
namespace {

constexpr std::string_view kReadCloudSave = "SELECT payload, version FROM cloud_saves WHERE account_id = ?1";
constexpr std::string_view kReadCloudSaveAndKey =
    "SELECT payload, version, COALESCE(save_key, '') FROM cloud_saves WHERE account_id = ?1";
// The key of the save that made the version stays with it (a repeat is told by it).
constexpr std::string_view kWriteCloudSave =
    "INSERT INTO cloud_saves(account_id, payload, version, updated_at, save_key) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(account_id) DO UPDATE SET payload = excluded.payload, version = excluded.version, "
    "updated_at = excluded.updated_at, save_key = excluded.save_key";
constexpr std::string_view kWritePlayerData =
    "INSERT INTO player_data(account_id, game, castle_node, persoal_score, updated_at) "
    "VALUES(?1, ?2, ?3, CAST(?4 AS REAL), ?5) ON CONFLICT(account_id, game) DO UPDATE SET "
    "castle_node = excluded.castle_node, persoal_score = excluded.persoal_score, "
    "updated_at = excluded.updated_at";
// The score is stored as REAL but crosses the binding layer as text in both directions, because
// Statement has no floating-point Bind or column read.
constexpr std::string_view kReadPlayerData =
    "SELECT castle_node, CAST(persoal_score AS TEXT) FROM player_data WHERE account_id = ?1 AND game = ?2";
// DO NOTHING keeps the start time of a timer already running; the caller sees this as `false` from
// Change.
constexpr std::string_view kStartTimer =
    "INSERT INTO timers(account_id, name, start_time, duration) VALUES(?1, ?2, ?3, ?4) ON CONFLICT DO NOTHING";
constexpr std::string_view kReadTimer = "SELECT start_time, duration FROM timers WHERE account_id = ?1 AND name = ?2";
constexpr std::string_view kEndTimer = "DELETE FROM timers WHERE account_id = ?1 AND name = ?2";
constexpr std::string_view kWriteSlot =
    "INSERT INTO slot_saves(account_id, slot, value, updated_at) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(account_id, slot) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at";
constexpr std::string_view kReadSlot = "SELECT value, updated_at FROM slot_saves WHERE account_id = ?1 AND slot = ?2";
// A repeated mark keeps the first `marked_at`.
constexpr std::string_view kMark =
    "INSERT INTO player_marks(account_id, kind, key, marked_at) VALUES(?1, ?2, ?3, ?4) ON CONFLICT DO NOTHING";
constexpr std::string_view kIsMarked = "SELECT 1 FROM player_marks WHERE account_id = ?1 AND kind = ?2 AND key = ?3";
constexpr std::string_view kRecordPurchase =
    "INSERT INTO purchases(token_digest, account_id, product_id, reported_at) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT DO NOTHING";
constexpr std::string_view kReadRetention = "SELECT day_count, last_day FROM retention WHERE account_id = ?1";
// One statement: a day already checked in changes nothing, the next day extends the
// run, any later day starts a new one.
constexpr std::string_view kRetentionCheckIn =
    "INSERT INTO retention(account_id, day_count, last_day) VALUES(?1, 1, ?2) "
    "ON CONFLICT(account_id) DO UPDATE SET "
    "day_count = CASE WHEN last_day = ?2 - 1 THEN day_count + 1 ELSE 1 END, last_day = ?2 "
    "WHERE last_day < ?2";

}  // namespace

// Gives the store a SqliteDatabase of its own, with default options and its own threads. The other
// Open takes one that several stores can share, so that their writes join the same groups.
Expected<std::unique_ptr<SqlitePlayerStateStore>> SqlitePlayerStateStore::Open(const std::filesystem::path& file) {
    auto database = SqliteDatabase::Open(file);
    if (!database) return StoreError{database.Error()};
    return Open(std::move(*database));
}

std::unique_ptr<SqlitePlayerStateStore> SqlitePlayerStateStore::Open(std::shared_ptr<SqliteDatabase> database) {
    return std::unique_ptr<SqlitePlayerStateStore>(new SqlitePlayerStateStore(std::move(database)));
}

// Failures are logged here, where they are first turned into a StoreError. Methods that only pass
// an error on wrap its text in a new StoreError without calling this, which keeps one failure to
// one log line.
StoreError SqlitePlayerStateStore::Fail(std::string_view what, const std::string& reason) {
    std::string message = std::string(what) + ": " + reason;
    Log::Error("player state storage: " + message);
    return StoreError{std::move(message)};
}

// The job holds `sql` as a view and may run after the caller has returned, so the text must
// outlive it; the constants above do. `bind` is owned by the job unless the caller wraps a
// reference, as Change does. `run` is shared with whoever reads the result afterwards.
SqliteDatabase::WriteJob SqlitePlayerStateStore::ChangeJob(std::string_view sql, std::function<void(Statement&)> bind,
                                                           std::shared_ptr<ChangeRun> run) {
    return [sql, bind = std::move(bind), run = std::move(run)](SqliteDb& db) {
        StatementUse s(db.Prepared(sql));
        if (!s->Valid()) {
            run->reason = db.LastError();
            return false;
        }
        bind(*s);
        const int rc = s->Step();
        // A duplicate key is an answer, not a failure: the job succeeds with `changed` left as it
        // was, and the rest of the transaction is unaffected.
        if (rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE) return true;
        if (rc != SQLITE_DONE) {
            run->reason = db.LastError();
            return false;
        }
        // The count belongs to the connection's latest change, so it is read before another job of
        // the batch can replace it. A DO NOTHING conflict or a DELETE that finds no row gives 0,
        // hence `false`.
        run->changed = sqlite3_changes(db.Handle()) > 0;
        return true;
    };
}

// The job's own reason is tested first, since a job that failed and was undone can still come with
// `committed` true. Without a reason, a failed commit means `changed` describes something the file
// does not hold.
Expected<bool> SqlitePlayerStateStore::ChangeResult(std::string_view what, const ChangeRun& run, bool committed) {
    if (!run.reason.empty()) return Fail(what, run.reason);
    if (!committed) return Fail(what, "the change could not be committed");
    return run.changed;
}

Expected<bool> SqlitePlayerStateStore::Change(std::string_view what, std::string_view sql,
                                              const std::function<void(Statement&)>& bind) {
    auto run = std::make_shared<ChangeRun>();
    // `bind` goes in by reference, and with it whatever the caller's lambda refers to; that holds
    // only because Write blocks until the job is over.
    const bool committed = database_->Write(ChangeJob(sql, std::cref(bind), run));
    return ChangeResult(what, *run, committed);
}

// Reads at most one row. A row gives a value, SQLITE_DONE gives an empty optional, and anything
// else becomes an error. `row` must copy what it needs, because the statement is reset as the
// lambda ends; the error is logged after the connection has gone back to the pool.
template <class T>
Expected<std::optional<T>> SqlitePlayerStateStore::ReadRow(std::string_view what, std::string_view sql,
                                                           const std::function<void(Statement&)>& bind,
                                                           const std::function<T(const Statement&)>& row) {
    std::optional<T> out;
    std::string reason;
    database_->Read([&](SqliteDb& db) {
        StatementUse s(db.Prepared(sql));
        if (!s->Valid()) {
            reason = db.LastError();
            return;
        }
        bind(*s);
        const int rc = s->Step();
        if (rc == SQLITE_ROW)
            out = row(*s);
        else if (rc != SQLITE_DONE)
            reason = db.LastError();
    });
    if (!reason.empty()) return Fail(what, reason);
    return out;
}

Expected<std::optional<CloudSave>> SqlitePlayerStateStore::LoadCloudSave(std::int64_t accountId) {
    return ReadRow<CloudSave>(
        "read cloud save", kReadCloudSave, [&](Statement& s) { s.Bind(1, accountId); },
        [](const Statement& s) { return CloudSave{s.Text(0), s.Int(1)}; });
}

// The answer has three forms: an error, no save yet, or a version. The payload is read along with
// the version, so this costs as much as LoadCloudSave.
Expected<std::optional<std::int64_t>> SqlitePlayerStateStore::CloudSaveVersion(std::int64_t accountId) {
    auto save = LoadCloudSave(accountId);
    if (!save) return StoreError{save.Error()};
    if (!*save) return std::optional<std::int64_t>{};
    return std::optional<std::int64_t>{(*save)->version};
}

// Say version 7 is stored and a save arrives with expected 7, new version 8 and key K: it is
// written. The same call again finds version 8 under K and is Repeated. Another save that still
// expects 7 gets WrongVersion, as does one with no expected version while a row exists. Without a
// row the expected version is not compared, and `merge` receives an empty optional.
SqliteDatabase::WriteJob SqlitePlayerStateStore::CloudSaveJob(std::int64_t accountId,
                                                              std::optional<std::int64_t> expected,
                                                              std::int64_t newVersion, CloudMerge merge,
                                                              std::int64_t now, std::string key,
                                                              std::shared_ptr<CloudSaveRun> run) {
    // On the write connection, inside the write's transaction: the read, the version test
    // and the write are one step, so two saves of one version can never both go through.
    return [=, merge = std::move(merge), key = std::move(key), run = std::move(run)](SqliteDb& db) {
        // Saved is provisional: the branches below replace it, and CloudSaveResult ignores it when
        // there is a reason or the commit failed.
        run->outcome = CloudSaveOutcome::Saved;
        std::optional<CloudSave> current;
        std::string storedKey;
        {
            StatementUse read(db.Prepared(kReadCloudSaveAndKey));
            const int rc = read->Bind(1, accountId).Step();
            if (rc == SQLITE_ROW) {
                current = CloudSave{read->Text(0), read->Int(1)};
                storedKey = read->Text(2);
            } else if (rc != SQLITE_DONE) {
                run->reason = db.LastError();
                return false;
            }
        }
        // The same save again (its reply was lost): it is already in.
        if (current && !key.empty() && key == storedKey && newVersion == current->version) {
            run->outcome = CloudSaveOutcome::Repeated;
            return true;
        }
        // An empty `expected` compares unequal to any stored version, so it never overwrites an
        // existing save.
        if (current && expected != current->version) {
            run->outcome = CloudSaveOutcome::WrongVersion;
            return true;
        }
        // `merge` runs on the writer thread with the transaction open, so every queued write waits
        // for it. It must not call Write: that would try to begin a second transaction on the same
        // connection.
        auto payload = merge(current);
        if (!payload) {
            // Like the other refusals this returns true: nothing was written, so there is nothing
            // to undo, and the outcome carries the answer.
            run->outcome = CloudSaveOutcome::Refused;
            return true;
        }
        StatementUse write(db.Prepared(kWriteCloudSave));
        write->Bind(1, accountId).Bind(2, std::string_view(*payload)).Bind(3, newVersion).Bind(4, now).Bind(5, std::string_view(key));
        if (write->Step() != SQLITE_DONE) {
            run->reason = db.LastError();
            return false;
        }
        return true;
    };
}

// The commit matters even for outcomes that wrote nothing: if the group's transaction failed, the
// caller gets an error rather than Repeated or WrongVersion.
Expected<CloudSaveOutcome> SqlitePlayerStateStore::CloudSaveResult(const CloudSaveRun& run, bool committed) {
    if (!run.reason.empty()) return Fail("write cloud save", run.reason);
    if (!committed) return Fail("commit cloud save", "the save could not be committed");
    return run.outcome;
}

// Blocks until the transaction has ended, which is why `merge` can be passed by reference while
// the queued form below has to own it.
Expected<CloudSaveOutcome> SqlitePlayerStateStore::StoreCloudSave(std::int64_t accountId,
                                                                  std::optional<std::int64_t> expected,
                                                                  std::int64_t newVersion, const CloudMerge& merge,
                                                                  std::int64_t now, std::string_view key) {
    auto run = std::make_shared<CloudSaveRun>();
    const bool committed =
        database_->Write(CloudSaveJob(accountId, expected, newVersion, std::cref(merge), now, std::string(key), run));
    return CloudSaveResult(*run, committed);
}

void SqlitePlayerStateStore::StoreCloudSaveAsync(std::int64_t accountId, std::optional<std::int64_t> expected,
                                                 std::int64_t newVersion, CloudMerge merge, std::int64_t now,
                                                 std::string key, Completion<CloudSaveOutcome> done) {
    auto run = std::make_shared<CloudSaveRun>();
    // Job and completion share `run`: the first fills it, the second reads it after the
    // transaction. Nothing here captures the store, so a queued save does not depend on this
    // object. `done` runs on the writer thread and holds up later writes for as long as it takes.
    database_->WriteAsync(CloudSaveJob(accountId, expected, newVersion, std::move(merge), now, std::move(key), run),
                          [run, done = std::move(done)](bool committed) { done(CloudSaveResult(*run, committed)); });
}

Expected<Done> SqlitePlayerStateStore::PutPlayerData(std::int64_t accountId, std::string_view game,
                                                     const PlayerData& data, std::int64_t now) {
    // For a floating-point score std::to_string writes six decimals, so 12.5 is bound as
    // 12.500000, and the statement casts it to REAL.
    const std::string score = std::to_string(data.personalScore);
    auto changed = Change("write player data", kWritePlayerData, [&](Statement& s) {
        s.Bind(1, accountId).Bind(2, game).Bind(3, std::string_view(data.castleNode)).Bind(4, std::string_view(score)).Bind(5, now);
    });
    // The upsert writes whether or not a row exists, so only the error matters and the flag is
    // dropped.
    if (!changed) return StoreError{changed.Error()};
    return Done{};
}

Expected<std::optional<PlayerData>> SqlitePlayerStateStore::GetPlayerData(std::int64_t accountId,
                                                                          std::string_view game) {
    return ReadRow<PlayerData>(
        "read player data", kReadPlayerData, [&](Statement& s) { s.Bind(1, accountId).Bind(2, game); },
        [](const Statement& s) {
            PlayerData data;
            data.castleNode = s.Text(0);
            data.personalScore = std::strtod(s.Text(1).c_str(), nullptr);
            return data;
        });
}

// True only for the call that created the timer. With one stored at start 100, a second start at
// 130 returns false and FindTimer still answers 100.
Expected<bool> SqlitePlayerStateStore::StartTimer(std::int64_t accountId, std::string_view name,
                                                  const StoredTimer& timer) {
    return Change("start timer", kStartTimer, [&](Statement& s) {
        s.Bind(1, accountId).Bind(2, name).Bind(3, timer.startTime).Bind(4, timer.duration);
    });
}

Expected<std::optional<StoredTimer>> SqlitePlayerStateStore::FindTimer(std::int64_t accountId,
                                                                       std::string_view name) {
    return ReadRow<StoredTimer>(
        "read timer", kReadTimer, [&](Statement& s) { s.Bind(1, accountId).Bind(2, name); },
        [](const Statement& s) { return StoredTimer{s.Int(0), s.Int(1)}; });
}

// True only when a row was deleted, so of two calls ending the same timer just one is told it did.
Expected<bool> SqlitePlayerStateStore::EndTimer(std::int64_t accountId, std::string_view name) {
    return Change("end timer", kEndTimer, [&](Statement& s) { s.Bind(1, accountId).Bind(2, name); });
}

Expected<Done> SqlitePlayerStateStore::PutSlotSave(std::int64_t accountId, std::string_view slot,
                                                   std::string_view value, std::int64_t now) {
    auto changed = Change("write account save", kWriteSlot,
                          [&](Statement& s) { s.Bind(1, accountId).Bind(2, slot).Bind(3, value).Bind(4, now); });
    if (!changed) return StoreError{changed.Error()};
    return Done{};
}

void SqlitePlayerStateStore::PutSlotSaveAsync(std::int64_t accountId, std::string slot, std::string value,
                                              std::int64_t now, Completion<Done> done) {
    auto run = std::make_shared<ChangeRun>();
    // The lambda owns both strings, because it runs after this call has returned. The explicit
    // string_view is needed: a std::string converts equally well to the plain and the optional
    // Bind overload, and the call would be ambiguous.
    auto bind = [accountId, slot = std::move(slot), value = std::move(value), now](Statement& s) {
        s.Bind(1, accountId).Bind(2, std::string_view(slot)).Bind(3, std::string_view(value)).Bind(4, now);
    };
    database_->WriteAsync(ChangeJob(kWriteSlot, std::move(bind), run),
                          [run, done = std::move(done)](bool committed) {
                              // The result is worked out only once the transaction has ended, so
                              // `done` never reports a value that is not yet committed.
                              auto changed = ChangeResult("write account save", *run, committed);
                              if (!changed) return done(StoreError{changed.Error()});
                              done(Done{});
                          });
}

Expected<std::optional<SlotSave>> SqlitePlayerStateStore::GetSlotSave(std::int64_t accountId,
                                                                      std::string_view slot) {
    return ReadRow<SlotSave>(
        "read account save", kReadSlot, [&](Statement& s) { s.Bind(1, accountId).Bind(2, slot); },
        [](const Statement& s) { return SlotSave{s.Text(0), s.Int(1)}; });
}

// True the first time and false from then on. Code that must act once should go by this answer
// rather than by IsMarked first, since another caller could mark between the two calls.
Expected<bool> SqlitePlayerStateStore::Mark(std::int64_t accountId, std::string_view kind, std::string_view key,
                                            std::int64_t now) {
    return Change("mark", kMark,
                  [&](Statement& s) { s.Bind(1, accountId).Bind(2, kind).Bind(3, key).Bind(4, now); });
}

Expected<bool> SqlitePlayerStateStore::IsMarked(std::int64_t accountId, std::string_view kind,
                                                std::string_view key) {
    // Only the presence of a row counts, so the row function ignores the statement and a missing
    // row becomes false.
    auto found = ReadRow<bool>(
        "read mark", kIsMarked, [&](Statement& s) { s.Bind(1, accountId).Bind(2, kind).Bind(3, key); },
        [](const Statement&) { return true; });
    if (!found) return StoreError{found.Error()};
    return found->has_value();
}

// False when the insert conflicts with a purchase already recorded; that row keeps its account and
// time, so a token reported again is not moved to another account.
Expected<bool> SqlitePlayerStateStore::RecordPurchase(std::int64_t accountId, std::string_view productId,
                                                      std::string_view tokenDigest, std::int64_t now) {
    return Change("record purchase", kRecordPurchase, [&](Statement& s) {
        // The digest is the first parameter here, unlike the other statements, which start with
        // the account.
        s.Bind(1, tokenDigest).Bind(2, accountId).Bind(3, productId).Bind(4, now);
    });
}

Expected<Retention> SqlitePlayerStateStore::GetRetention(std::int64_t accountId) {
    auto found = ReadRow<Retention>(
        "read retention", kReadRetention, [&](Statement& s) { s.Bind(1, accountId); },
        [](const Statement& s) { return Retention{s.Int(0), s.Int(1)}; });
    if (!found) return StoreError{found.Error()};
    // An account that has never checked in gets a default Retention instead of an error.
    return found->value_or(Retention{});
}

// With a run of 3 ending on day 10, day 11 makes it 4, day 13 starts again at 1, and day 10 or 9
// changes nothing and returns false. The CASE sees the old `last_day` although the same UPDATE
// sets it, because SQLite evaluates the right-hand sides before assigning.
Expected<bool> SqlitePlayerStateStore::RetentionCheckIn(std::int64_t accountId, std::int64_t day) {
    return Change("retention check-in", kRetentionCheckIn, [&](Statement& s) { s.Bind(1, accountId).Bind(2, day); });
}

}  // namespace server
