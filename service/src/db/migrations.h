#pragma once

#include <SQLiteCpp/Database.h>

namespace zephro::db {

// Brings the schema to the newest version (PRAGMA user_version), one migration per
// transaction. Safe when several processes start on one database at once.
void migrate(SQLite::Database& sql);

}  // namespace zephro::db
