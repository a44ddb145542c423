#pragma once

#include "db/session.h"

#include <memory>
#include <string>

namespace zephro::db {

// A session on a PostgreSQL database given by a libpq connection URI
// ("postgresql://user:password@host:port/dbname?…").
std::unique_ptr<Session> open_postgresql(const std::string& url);

}  // namespace zephro::db
