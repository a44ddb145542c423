#pragma once

#include "db/connection.h"

#include <chrono>
#include <optional>
#include <string>

namespace zephro::auth {

// Creates a sign-in token for the user; only its digest is stored.
std::string issue_token(db::Session& sql, const std::string& user_id);

// The user a token belongs to; none for an unknown token or one unused for longer than
// `lifetime` (it is then deleted). A use moves the token's expiry on; the stored time of last
// use is rewritten at most every lifetime / 720 (an hour for thirty days), not on every call.
std::optional<std::string> user_for_token(db::Connection& db, const std::string& token,
                                          std::chrono::milliseconds lifetime);

// Deletes the token (signing out); nothing happens for an unknown one.
void revoke_token(db::WriteTx& tx, const std::string& token);

}  // namespace zephro::auth
