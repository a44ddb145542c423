#pragma once

#include "db/connection.h"
#include "gateway/event_log.h"

#include <chrono>
#include <optional>
#include <string>

namespace zephro::auth {

// Creates a sign-in token for the user; only its digest is stored.
std::string issue_token(db::Session& sql, const std::string& user_id);

// The user a token belongs to; none for an unknown token or one unused for longer than
// `lifetime` (sweep_expired_tokens deletes those). A use moves the token's expiry on; the stored
// time of last use is rewritten at most every lifetime / 720 (an hour for thirty days), not on
// every call.
std::optional<std::string> user_for_token(db::Connection& db, const std::string& token,
                                          std::chrono::milliseconds lifetime);

// Deletes the token (signing out) and has every process close the sockets identified with it;
// nothing happens for an unknown one.
void revoke_token(db::WriteTx& tx, const gateway::EventLog& events, const std::string& token);

// Deletes every token unused for longer than `lifetime`, closing their sockets the same way.
void sweep_expired_tokens(db::WriteTx& tx, const gateway::EventLog& events,
                          std::chrono::milliseconds lifetime);

}  // namespace zephro::auth
