#pragma once

#include <string>

namespace zephro {

// Identifier of a stored record: 16 lower-case hex digits (never contains "_", which
// separates the two user ids of a direct-message room id).
std::string new_id();

// Sign-in token: 32 random bytes, URL-safe base64 without padding.
std::string new_token();

// Invite-link code: 8 characters of [A-Za-z0-9], uniformly drawn.
std::string new_invite_code();

// Random node identifier for one running process.
std::string new_node_id();

}  // namespace zephro
