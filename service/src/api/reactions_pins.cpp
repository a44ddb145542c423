// Emoji reactions on any readable message, and the pinned messages of server channels.
#include "api/routes.h"
#include "common/api_error.h"
#include "common/clock.h"
#include "common/text.h"
#include "db/statement.h"
#include "domain/access.h"
#include "domain/messages.h"
#include "domain/moderation.h"

namespace zephro::api {

namespace {

// Measured in bytes with std::string::size, so a character that is encoded in several bytes uses
// up several of these.
constexpr std::size_t max_emoji_bytes = 64;
// Counts different emoji per message, not reaction rows; any number of users may repeat an emoji
// that is already present.
constexpr std::int64_t max_distinct_reactions = 20;
// Also used by list_pins as the query LIMIT, so a listing never returns more than this many rows.
constexpr std::int64_t max_pins_per_channel = 50;

// Throws 400 for a blank value, one over max_emoji_bytes, or one that differs from trim(emoji),
// which rejects surrounding whitespace. Otherwise the input is returned unchanged.
std::string validated_emoji(const std::string& emoji) {
    if (trim(emoji).empty() || emoji.size() > max_emoji_bytes || emoji != trim(emoji)) {
        throw ApiError(400, "Некорректная реакция");
    }
    return emoji;
}

// The message and the reader's access to its room.
std::pair<MessageRecord, RoomAccess> readable_message(db::Session& sql, const Ctx& ctx) {
    // The message is looked up first and an unknown id gives 404 before any access decision is
    // made. require_room_access then checks the caller against the message's own room, so the path
    // needs no channel id.
    auto message = find_message(sql, ctx.param("message"));
    if (!message) throw ApiError(404, "Сообщение не найдено");
    auto access = require_room_access(sql, message->room_id, ctx.me.id);
    return {std::move(*message), std::move(access)};
}

http::Response add_reaction(Ctx& ctx) {
    const std::string emoji = validated_emoji(ctx.body().required_string("emoji"));
    ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        // The count check and the insert run in the same write transaction, so both see the same
        // reactions.
        const auto [message, room] = readable_message(sql, ctx);
        // Checked before any reaction query, so a refused caller causes no reads or writes.
        refuse_if_timed_out(room);
        // Returns one row: column 0 is the number of distinct emoji already on the message, and
        // column 1 is the number of rows with this emoji from any user.
        db::Statement distinct(
            sql,
            "SELECT count(DISTINCT emoji), count(CASE WHEN emoji = ? THEN 1 END) "
            "FROM reactions "
            "WHERE message_id = ?");
        distinct.bind(1, emoji);
        distinct.bind(2, message.id);
        distinct.executeStep();
        // The cap applies only to an emoji nobody has used on this message yet. Example: with 20
        // distinct emoji, repeating one of them gives column 1 > 0 and is allowed, while a 21st
        // new one gives 400.
        const bool new_emoji = distinct.getColumn(1).getInt64() == 0;
        if (new_emoji && distinct.getColumn(0).getInt64() >= max_distinct_reactions) {
            throw ApiError(400, "У сообщения уже " + std::to_string(max_distinct_reactions) +
                                    " разных реакций");
        }
        // A row that conflicts with an existing one is skipped instead of failing the transaction,
        // so a repeated reaction is not an error.
        db::Statement insert(sql,
                             "INSERT INTO reactions (message_id, emoji, user_id, created_at) "
                             "VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING");
        insert.bind(1, message.id);
        insert.bind(2, emoji);
        insert.bind(3, ctx.me.id);
        insert.bind(4, now_ms());
        // exec returns the number of changed rows. Zero means the reaction already existed, so no
        // event is sent and the reply is still 200.
        if (insert.exec() == 0) return;  // already there
        // Published through tx to everyone in room.audience. It carries the reactor's nickname and
        // avatar alongside the ids.
        ctx.env.events.publish(tx, room.audience(sql),
                               Json{{"type", "ReactionAdded"},
                                    {"message_id", message.id},
                                    {"channel_id", message.room_id},
                                    {"emoji", emoji},
                                    {"user_id", ctx.me.id},
                                    {"name", ctx.me.nickname},
                                    {"avatar", ctx.me.avatar}});
    });
    return http::Response::ok();
}

http::Response remove_reaction(Ctx& ctx) {
    // Taken from the path and matched literally against stored rows. A value that was never stored
    // simply deletes nothing.
    const std::string& emoji = ctx.param("emoji");
    ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        // Read access to the room is still required, and only the caller's own row is targeted
        // through user_id.
        const auto [message, room] = readable_message(sql, ctx);
        db::Statement remove(
            sql, "DELETE FROM reactions WHERE message_id = ? AND emoji = ? AND user_id = ?");
        remove.bind(1, message.id);
        remove.bind(2, emoji);
        remove.bind(3, ctx.me.id);
        // Nothing was deleted, so no event is sent and the reply is 200; repeating a removal is
        // harmless.
        if (remove.exec() == 0) return;
        ctx.env.events.publish(tx, room.audience(sql),
                               Json{{"type", "ReactionRemoved"},
                                    {"message_id", message.id},
                                    {"channel_id", message.room_id},
                                    {"emoji", emoji},
                                    {"user_id", ctx.me.id}});
    });
    return http::Response::ok();
}

// Starts from message_fields and adds channel_id and pinned_at. It is used for list entries and,
// after edits in pin, for the pin event.
Json pinned_json(const MessageRecord& message, std::int64_t pinned_at) {
    Json json = message_fields(message);
    json["channel_id"] = message.room_id;
    json["pinned_at"] = pinned_at;
    return json;
}

// The channel's message, for its owner: only the owner pins.
std::pair<MessageRecord, RoomAccess> pinnable_message(db::Session& sql, const Ctx& ctx) {
    // The channel is checked first (404), then access and role (403), then the message. A message
    // that exists in another channel gets the same 404 as a missing one.
    const auto channel = find_channel(sql, ctx.param("channel"));
    if (!channel) throw ApiError(404, "Канал не найден");
    auto access = require_room_access(sql, channel->id, ctx.me.id);
    // Only the exact role string "owner" passes; every other role gets 403.
    if (access.role != "owner") throw ApiError(403, "Закреплять сообщения может только владелец");
    auto message = find_message(sql, ctx.param("message"));
    if (!message || message->room_id != channel->id) {
        throw ApiError(404, "Сообщение не найдено в этом канале");
    }
    return {std::move(*message), std::move(access)};
}

http::Response pin(Ctx& ctx) {
    ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        const auto [message, room] = pinnable_message(sql, ctx);
        // Column 0 is the channel's total pin count, and column 1 is nonzero when this message is
        // already pinned there.
        db::Statement count(sql,
                            "SELECT count(*), count(CASE WHEN message_id = ? THEN 1 END) "
                            "FROM pins WHERE channel_id = ?");
        count.bind(1, message.id);
        count.bind(2, room.room_id);
        count.executeStep();
        // This runs before the cap check, so re-pinning in a full channel returns 200 with no
        // event instead of 400. Example: 50 pins that include this message give no error.
        if (count.getColumn(1).getInt64() > 0) return;  // already pinned
        // Example: at 50 pins, a pin of any message not yet pinned is refused with 400.
        if (count.getColumn(0).getInt64() >= max_pins_per_channel) {
            throw ApiError(400, "В канале уже " + std::to_string(max_pins_per_channel) +
                                    " закреплённых сообщений");
        }
        // One timestamp is used for both the stored row and the event, so they agree.
        const std::int64_t pinned_at = now_ms();
        db::Statement insert(sql,
                             "INSERT INTO pins (channel_id, message_id, pinned_by, pinned_at) "
                             "VALUES (?, ?, ?, ?)");
        insert.bind(1, room.room_id);
        insert.bind(2, message.id);
        insert.bind(3, ctx.me.id);
        insert.bind(4, pinned_at);
        insert.exec();
        // Reuses the list-entry format but replaces "id" with "message_id" and adds "type".
        Json event = pinned_json(message, pinned_at);
        event.erase("id");
        event["type"] = "MessagePinned";
        event["message_id"] = message.id;
        ctx.env.events.publish(tx, room.audience(sql), event);
    });
    return http::Response::ok();
}

http::Response unpin(Ctx& ctx) {
    ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        const auto [message, room] = pinnable_message(sql, ctx);
        // Keyed by channel and message only, so the row goes whoever pinned it (pinned_by plays no
        // part).
        db::Statement remove(sql, "DELETE FROM pins WHERE channel_id = ? AND message_id = ?");
        remove.bind(1, room.room_id);
        remove.bind(2, message.id);
        // If no pin existed, the call returns 200 with no event.
        if (remove.exec() == 0) return;
        ctx.env.events.publish(tx, room.audience(sql),
                               Json{{"type", "MessageUnpinned"},
                                    {"channel_id", room.room_id},
                                    {"message_id", message.id}});
    });
    return http::Response::ok();
}

// Needs only room access, so any member who can read the channel may list its pins, not just the
// owner.
http::Response list_pins(Ctx& ctx) {
    return ctx.db.read([&](db::Session& sql) {
        const auto channel = find_channel(sql, ctx.param("channel"));
        if (!channel) throw ApiError(404, "Канал не найден");
        require_room_access(sql, channel->id, ctx.me.id);
        db::Statement q(sql,
                        "SELECT message_id, pinned_at FROM pins WHERE channel_id = ? "
                        "ORDER BY pinned_at DESC, message_id LIMIT ?");
        q.bind(1, channel->id);
        q.bind(2, max_pins_per_channel);
        Json pinned = Json::array();
        while (q.executeStep()) {
            // Pin rows whose message no longer resolves are skipped, so the array can be shorter
            // than the number of pin rows.
            if (const auto message = find_message(sql, q.getColumn(0).getString())) {
                pinned.push_back(pinned_json(*message, q.getColumn(1).getInt64()));
            }
        }
        return http::Response::json(200, Json{{"pinned", std::move(pinned)}});
    });
}

}  // namespace

// Reaction routes carry only the message id, because the room comes from the message. Pin routes
// carry both ids, and pinnable_message checks that they match.
void add_reaction_and_pin_routes(Routes& routes) {
    routes.signed_in("POST", "/api/messages/{message}/reactions", add_reaction);
    routes.signed_in("DELETE", "/api/messages/{message}/reactions/{emoji}", remove_reaction);
    routes.signed_in("POST", "/api/channels/{channel}/messages/{message}/pin", pin);
    routes.signed_in("DELETE", "/api/channels/{channel}/messages/{message}/pin", unpin);
    routes.signed_in("GET", "/api/channels/{channel}/pinned", list_pins);
}

}  // namespace zephro::api
