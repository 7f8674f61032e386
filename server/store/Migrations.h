#pragma once
// The database schema as an ordered list of migrations, each applied once and recorded
// in the schema_version table, so that an older database is brought up to date on open.
#include <string>

#include "server/store/Sqlite.h"

namespace server {

int LatestSchemaVersion();
// Applies every migration newer than the database's version, each in its own
// transaction. Refuses a database written by a newer server.
bool Migrate(SqliteDb& db, std::string& error);

}  // namespace server
