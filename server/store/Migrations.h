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
// Opens a connection to the server's database file the way every store shares it (WAL,
// so that a connection writes while the others read; NORMAL synchronisation, durable
// against a crash of the process; foreign keys; a write waits up to 5 s for another's)
// and brings its schema up to date. The error names the file.
bool OpenMigrated(SqliteDb& db, const std::string& file, std::string& error);

}  // namespace server
