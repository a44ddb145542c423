#pragma once

#include "common/json.h"
#include "db/statement.h"

#include <cstddef>
#include <string>

namespace zephro {

// The server's log of management actions. Action codes the client names: server_rename,
// channel_create, channel_rename, channel_delete, role (a rank change) and kick; beside them
// ban, unban, timeout and untimeout.
struct LogEntry {
    std::string action;
    std::string target_name;
    std::string detail;
};

constexpr std::size_t max_log_entries = 500;  // kept per server, newest first

// Appends an entry by the user (named as the server shows them) and drops the oldest beyond
// the limit.
void append_log(db::Session& sql, const std::string& server_id, const std::string& actor_id,
                const LogEntry& entry);

// Log entries, newest first: id, actor_name, action, target_name, detail, created_at.
Json server_log_json(db::Session& sql, const std::string& server_id);

// The name a member goes by on the server: the server nickname, else the nickname.
std::string shown_name(db::Session& sql, const std::string& server_id, const std::string& user_id);

}  // namespace zephro
