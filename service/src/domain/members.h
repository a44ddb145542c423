#pragma once

#include "common/json.h"
#include "db/statement.h"

#include <cstddef>
#include <string>

namespace zephro {

constexpr std::size_t max_server_nick_length = 32;

// A per-server nickname: trimmed, at most 32 characters; empty clears it. 400 otherwise.
std::string validated_server_nick(const std::string& nick);

// Every member of the server as the client reads them: id, nickname, serverNick, nickColor,
// roleColor, roles, avatar, avatarFrame, role, online, status, activity, customStatus,
// timeoutUntil (0 unless a time-out is running). Presence is what others may see.
Json server_members_json(db::Session& sql, const std::string& server_id);

}  // namespace zephro
