#pragma once
// The schema of a PostgreSQL database: the same tables, in the same numbered migrations,
// as the SQLite file's (Migrations.h), recorded in schema_version. Migrating holds an
// advisory lock, so server processes that start together apply each migration once.
#include <string>

#include "server/store/Postgres.h"

namespace server {

bool MigratePostgres(PgConnection& db, std::string& error);

}  // namespace server
