#pragma once

#include "db/connection.h"
#include "domain/access.h"
#include "domain/messages.h"
#include "gateway/event_log.h"

#include <string>

namespace zephro {

// Sending, editing and deleting messages, shared by the room sockets (server channels) and
// the direct-message routes. Each call runs inside the caller's write transaction and
// announces the change to the room's audience, the author included. Refusals throw ApiError.

// What a sender over the per-user message rate is told (ChatDenied on sockets, 429 on REST).
inline constexpr const char* too_many_messages_text =
    "Слишком много сообщений подряд, подождите немного";

// Channels check the time-out, the write rank and the slow mode (which moderators and the
// owner skip).
MessageRecord send_message(db::WriteTx& tx, const gateway::EventLog& events, const RoomAccess& room,
                           const std::string& author_id, const std::string& text,
                           const std::string& reply_to);

// Only the author edits a message, and not while timed out.
void edit_message(db::WriteTx& tx, const gateway::EventLog& events, const RoomAccess& room,
                  const std::string& user_id, const std::string& message_id,
                  const std::string& text);

// The author deletes a message; in a channel, moderators and the owner delete anyone's.
void delete_message(db::WriteTx& tx, const gateway::EventLog& events, const RoomAccess& room,
                    const std::string& user_id, const std::string& message_id);

}  // namespace zephro
