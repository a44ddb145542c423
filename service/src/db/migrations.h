#pragma once

#include "db/statement.h"

namespace zephro::db {

// Brings the schema to the newest version, one migration per transaction. Safe
// when several processes start on one database at once.
void migrate(Session& sql);

}  // namespace zephro::db
