#pragma once
// Opening a connection of one of the stores on the server's SQLite file: WAL, so that the
// stores' connections (and the operator's commands) work side by side, durable commits,
// foreign keys, a wait for the others' writes, and the schema brought up to date.
#include <filesystem>
#include <string>

#include "server/store/Sqlite.h"

namespace server {

bool OpenGameDatabase(SqliteDb& db, const std::filesystem::path& file, std::string& error);

}  // namespace server
