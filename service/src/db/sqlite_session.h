#pragma once

#include "db/session.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zephro::db {

// A session on a SQLite file in WAL mode.
std::unique_ptr<Session> open_sqlite(const std::filesystem::path& file);

// Runs SQLite's integrity check on the file: its report, or none when the database is sound.
std::optional<std::string> sqlite_integrity_report(const std::filesystem::path& file);

}  // namespace zephro::db
