#include "server/store/GameDatabase.h"

#include "server/store/Migrations.h"

namespace server {

bool OpenGameDatabase(SqliteDb& db, const std::filesystem::path& file, std::string& error) {
    if (!db.Open(file.string(), error)) return false;
    const bool pragmas = db.Exec("PRAGMA journal_mode=WAL", &error) && db.Exec("PRAGMA synchronous=NORMAL", &error) &&
                         db.Exec("PRAGMA foreign_keys=ON", &error);
    // Several connections share the file; a write waits for another's to finish.
    sqlite3_busy_timeout(db.Handle(), 5000);
    return pragmas && Migrate(db, error);
}

}  // namespace server
