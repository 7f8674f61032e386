/*
 * Opens a SQLite file through OpenDatabase with the Writer role fixed.
 */
#include "server/store/GameDatabase.h"

namespace server {

bool OpenGameDatabase(SqliteDb& db, const std::filesystem::path& file, std::string& error) {
    return OpenDatabase(db, file, ConnectionRole::Writer, error);
}

}  // namespace server
