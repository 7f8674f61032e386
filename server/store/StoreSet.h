#pragma once
// Every store the service keeps, opened together from where its data lives: the SQLite
// file in the data folder (the default), or a PostgreSQL database that several server
// processes share. The server secret always comes from the data folder.
#include <filesystem>
#include <memory>
#include <string>

#include "server/model/Metrics.h"
#include "server/store/Expected.h"
#include "server/store/PlayerStateStore.h"
#include "server/store/QuestionReportStore.h"
#include "server/store/SocialStore.h"
#include "server/store/Storage.h"

namespace server {

struct StoreLocation {
    std::filesystem::path dataDir;  // qilaa.db (SQLite) and server.secret
    std::string databaseUrl;        // postgresql://... or postgres://...; empty: SQLite
    unsigned connections = 0;       // read connections (SQLite) or pool size (PostgreSQL); 0: a few
    std::shared_ptr<StorageTimes> times;  // PostgreSQL's waits are timed into it when given
};

struct StoreSet {
    std::unique_ptr<Storage> storage;
    std::shared_ptr<PlayerStateStore> playerState;
    std::shared_ptr<SocialStore> social;
    std::shared_ptr<QuestionReportStore> questionReports;
};

// Whether the URL names a PostgreSQL database.
bool IsPostgresUrl(std::string_view url);

Expected<StoreSet> OpenStores(const StoreLocation& where);

}  // namespace server
