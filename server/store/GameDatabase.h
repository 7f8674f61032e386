#pragma once
// Opening a connection of one of the stores on the server's SQLite file that writes on a
// connection of its own: the one opener (OpenDatabase in Sqlite.h) as a writer, so the
// schema is brought up to date too.
#include <filesystem>
#include <string>

#include "server/store/Sqlite.h"

namespace server {

bool OpenGameDatabase(SqliteDb& db, const std::filesystem::path& file, std::string& error);

}  // namespace server
