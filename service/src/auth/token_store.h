#pragma once

#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

namespace zephro::auth {

// Creates a sign-in token for the user; only its digest is stored.
std::string issue_token(SQLite::Database& sql, const std::string& user_id);

// The user a token belongs to; none for an unknown token.
std::optional<std::string> user_for_token(SQLite::Database& sql, const std::string& token);

}  // namespace zephro::auth
