/*
 * Sends, edits and deletes messages inside a write transaction the caller has opened. Each action
 * first decides the right to act from the RoomAccess the caller built, then changes the messages
 * table, then publishes an event to the room's audience through the same transaction, so the
 * change and its event commit together. The channel rules (time-out, write rank, slow mode,
 * moderation) apply only when the room has a channel, so direct-message rooms skip them.
 */
#include "domain/chat.h"

#include "common/api_error.h"
#include "common/clock.h"
#include "db/statement.h"
#include "domain/moderation.h"
#include "domain/ranks.h"

namespace zephro {

namespace {

// Slow mode counts from the author's latest message still in the room, with slowmode in seconds
// and created_at in milliseconds. For example slowmode 10, last message at 1,000,000 and now
// 1,004,500: next_allowed is 1,010,000, wait_ms 5,500, and the refusal says 6 s after rounding up.
void check_slow_mode(db::Session& sql, const RoomAccess& room, const std::string& author_id) {
    const auto& channel = *room.channel;
    if (channel.slowmode <= 0 || rank_at_least(room.role, "moderator")) return;
    db::Statement q(sql, "SELECT max(created_at) FROM messages WHERE room_id = ? AND user_id = ?");
    q.bind(1, room.room_id);
    q.bind(2, author_id);
    q.executeStep();
    // A null maximum means the author has no message here yet, so nothing holds them back.
    if (q.getColumn(0).isNull()) return;
    const std::int64_t next_allowed = q.getColumn(0).getInt64() + channel.slowmode * 1000;
    const std::int64_t wait_ms = next_allowed - now_ms();
    if (wait_ms > 0) {
        throw ApiError(429, "Медленный режим: следующее сообщение можно отправить через " +
                                std::to_string((wait_ms + 999) / 1000) + " с");
    }
}

MessageRecord message_in_room(db::Session& sql, const RoomAccess& room,
                              const std::string& message_id) {
    auto message = find_message(sql, message_id);
    // A message that lives in another room is answered the same as a missing one.
    if (!message || message->room_id != room.room_id) {
        throw ApiError(404, "Сообщение не найдено");
    }
    return std::move(*message);
}

}  // namespace

MessageRecord send_message(db::WriteTx& tx, const gateway::EventLog& events, const RoomAccess& room,
                           const std::string& author_id, const std::string& text,
                           const std::string& reply_to) {
    auto& sql = tx.sql();
    if (room.channel) {
        // This order decides which refusal a user sees first: time-out, then write rank, then slow
        // mode.
        refuse_if_timed_out(room);
        if (!rank_at_least(room.role, room.channel->write_role)) {
            throw ApiError(403, "У вас нет прав писать в этом канале");
        }
        check_slow_mode(sql, room, author_id);
    }
    auto message = insert_message(sql, room, author_id, validated_message_text(text), reply_to);
    events.publish(tx, room.audience(sql), chat_message_event(message));
    return message;
}

void edit_message(db::WriteTx& tx, const gateway::EventLog& events, const RoomAccess& room,
                  const std::string& user_id, const std::string& message_id,
                  const std::string& text) {
    auto& sql = tx.sql();
    const auto message = message_in_room(sql, room, message_id);
    // The author check comes before the time-out check, so a non-author gets this 403 whatever
    // their time-out.
    if (message.user_id != user_id) throw ApiError(403, "Изменять можно только свои сообщения");
    refuse_if_timed_out(room);
    const std::string new_text = validated_message_text(text);
    db::Statement update(sql, "UPDATE messages SET text = ?, edited_at = ? WHERE id = ?");
    update.bind(1, new_text);
    update.bind(2, now_ms());
    update.bind(3, message_id);
    update.exec();
    events.publish(tx, room.audience(sql),
                   message_edited_event(message_id, room.room_id, new_text));
}

void delete_message(db::WriteTx& tx, const gateway::EventLog& events, const RoomAccess& room,
                    const std::string& user_id, const std::string& message_id) {
    auto& sql = tx.sql();
    const auto message = message_in_room(sql, room, message_id);
    // Moderation exists only in channels; in a direct-message room each participant may delete
    // only their own messages.
    const bool may_moderate = room.channel && rank_at_least(room.role, "moderator");
    if (message.user_id != user_id && !may_moderate) {
        throw ApiError(403, room.channel
                                ? "Удалять чужие сообщения могут только модераторы и владелец"
                                : "Удалять можно только свои сообщения");
    }
    db::Statement remove(sql, "DELETE FROM messages WHERE id = ?");
    remove.bind(1, message_id);
    remove.exec();
    events.publish(tx, room.audience(sql), message_deleted_event(message_id, room.room_id));
}

}  // namespace zephro
