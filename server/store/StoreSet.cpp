/*
 * Turns a StoreLocation into a filled StoreSet, with databaseUrl alone choosing the backend.
 * OpenStores sends an empty URL to OpenSqlite and a PostgreSQL one to OpenPostgres, and refuses
 * the rest. Either way one database object is opened first and handed to all four stores, which
 * share it. When a checked step fails, its StoreError is returned in place of a partly filled set.
 */
#include "server/store/StoreSet.h"

#include <algorithm>

#include "server/store/PostgresPlayerStateStore.h"
#include "server/store/PostgresQuestionReportStore.h"
#include "server/store/PostgresSocialStore.h"
#include "server/store/PostgresStorage.h"
#include "server/store/SqlitePlayerStateStore.h"
#include "server/store/SqliteQuestionReportStore.h"
#include "server/store/SqliteSocialStore.h"
#include "server/store/SqliteStorage.h"

namespace server {
namespace {

Expected<StoreSet> OpenSqlite(const StoreLocation& where) {
    const auto file = where.dataDir / "qilaa.db";
    // One database for every store: one writer whose commits carry many writes, and a
    // read connection per worker.
    DatabaseOptions options;
    // Zero connections still gives 2 readers, 8 gives 8 and 100 gives 32.
    options.readers = std::clamp(where.connections, 2u, 32u);
    auto database = SqliteDatabase::Open(file, options);
    if (!database) return StoreError{database.Error()};
    auto storage = SqliteStorage::Open(*database);
    if (!storage) return StoreError{storage.Error()};
    StoreSet set;
    set.storage = std::move(*storage);
    set.playerState = SqlitePlayerStateStore::Open(*database);
    set.social = SqliteSocialStore::Open(*database);
    set.questionReports = SqliteQuestionReportStore::Open(*database);
    return set;
}

// The pool is four times the connections, held within 8 to 64: 0 gives 8, 5 gives 20 and 20 gives
// 64.
Expected<StoreSet> OpenPostgres(const StoreLocation& where) {
    // Loaded before the database is opened, so a failure here costs no connection.
    auto secret = ServerSecret::LoadOrCreate(where.dataDir);
    if (!secret) return StoreError{secret.Error()};
    // Statements wait on the network and on commits, not on this process: a few per worker.
    auto database = PostgresDatabase::Open(where.databaseUrl, std::clamp(where.connections * 4, 8u, 64u));
    if (!database) return StoreError{database.Error()};
    (*database)->TimeInto(where.times);
    StoreSet set;
    set.storage = PostgresStorage::Open(*database, std::move(*secret));
    set.playerState = std::make_shared<PostgresPlayerStateStore>(*database);
    set.social = std::make_shared<PostgresSocialStore>(*database);
    set.questionReports = std::make_shared<PostgresQuestionReportStore>(*database);
    return set;
}

}  // namespace

bool IsPostgresUrl(std::string_view url) {
    // Searching backwards from position 0 can match only at the start, which makes this a
    // case-sensitive prefix test.
    return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

Expected<StoreSet> OpenStores(const StoreLocation& where) {
    if (where.databaseUrl.empty()) return OpenSqlite(where);
    // A mistyped URL ends in an error rather than a quiet fall back to the SQLite file.
    if (!IsPostgresUrl(where.databaseUrl))
        return StoreError{"the database must be a postgresql:// URL (or none, for SQLite in the data folder)"};
    return OpenPostgres(where);
}

}  // namespace server
