#pragma once

#include "common/json.h"
#include "db/statement.h"
#include "domain/access.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zephro {

struct MessageRecord {
    std::int64_t seq = 0;
    std::string id;
    std::string room_id;
    std::string user_id;
    std::string text;
    std::string reply_to;
    std::int64_t created_at = 0;
    // The author's current profile.
    std::string name;
    std::string avatar;
    std::string avatar_frame;
};

constexpr std::size_t max_message_length = 4000;
constexpr std::int64_t default_history_page = 50;
constexpr std::int64_t max_history_page = 100;
constexpr std::size_t max_reactors_listed = 25;

// The text as sent, or 400 when it is blank or too long.
std::string validated_message_text(const std::string& text);

std::optional<MessageRecord> find_message(db::Session& sql, const std::string& id);

// Stores a new message of `author` in the room. A non-empty reply_to must name a message of
// the same room (400 otherwise).
MessageRecord insert_message(db::Session& sql, const RoomAccess& room, const std::string& author_id,
                             const std::string& text, const std::string& reply_to);

// A history page: up to `limit` messages before the message `before` (or the newest),
// oldest first, and whether older ones exist.
struct HistoryPage {
    Json messages;
    bool has_more = false;
};
HistoryPage history_page(db::Session& sql, const std::string& room_id, const std::string& viewer_id,
                         std::int64_t limit, const std::optional<std::string>& before);

// What every message object carries: id, user_id, name, avatar, avatar_frame, text, timestamp.
Json message_fields(const MessageRecord& message);
// The message object of history pages, with its reactions as seen by the viewer.
Json message_json(const MessageRecord& message, Json reactions);

// Realtime events about messages.
Json chat_message_event(const MessageRecord& message);
Json message_edited_event(const std::string& message_id, const std::string& room_id,
                          const std::string& new_text);
Json message_deleted_event(const std::string& message_id, const std::string& room_id);

}  // namespace zephro
