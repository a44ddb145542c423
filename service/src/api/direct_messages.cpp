// Sending, editing and deleting direct messages (server channels use the room sockets).
#include "api/routes.h"
#include "common/api_error.h"
#include "domain/access.h"
#include "domain/chat.h"
#include "domain/rooms.h"

namespace zephro::api {

namespace {

// Ids that are not DM rooms get 404 before membership is checked, so server channel rooms cannot
// be written through these routes.
RoomAccess dm_room(db::Session& sql, const Ctx& ctx) {
    const std::string& room = ctx.param("room");
    if (!is_dm_room_id(room)) throw ApiError(404, "Личный чат не найден");
    return require_room_access(sql, room, ctx.me.id);
}

// Sending and editing count against the sender's message rate.
void check_message_rate(const Ctx& ctx) {
    // The rate is keyed by the sender's id and is taken before the body is read, so a malformed
    // request also counts against it.
    if (const auto wait = ctx.env.message_rate.take(ctx.me.id)) {
        throw RetryLater(std::chrono::ceil<std::chrono::seconds>(*wait), too_many_messages_text);
    }
}

http::Response send(Ctx& ctx) {
    check_message_rate(ctx);
    const auto body = ctx.body();
    const std::string text = body.required_string("text");
    // A missing reply_to is passed on as an empty string.
    const std::string reply_to = body.optional_string("reply_to").value_or("");
    return ctx.db.write([&](db::WriteTx& tx) {
        const auto room = dm_room(tx.sql(), ctx);
        const auto message = send_message(tx, ctx.env.events, room, ctx.me.id, text, reply_to);
        Json json = message_json(message, Json::object());
        // The reply adds the room id to the message JSON; the second argument to message_json is
        // an empty object.
        json["room_id"] = message.room_id;
        return http::Response::json(200, Json{{"message", std::move(json)}});
    });
}

http::Response edit(Ctx& ctx) {
    check_message_rate(ctx);
    const std::string text = ctx.body().required_string("text");
    ctx.db.write([&](db::WriteTx& tx) {
        edit_message(tx, ctx.env.events, dm_room(tx.sql(), ctx), ctx.me.id, ctx.param("message"),
                     text);
    });
    return http::Response::ok();
}

// Removal checks room access but takes nothing from the message rate.
http::Response remove(Ctx& ctx) {
    ctx.db.write([&](db::WriteTx& tx) {
        delete_message(tx, ctx.env.events, dm_room(tx.sql(), ctx), ctx.me.id, ctx.param("message"));
    });
    return http::Response::ok();
}

}  // namespace

void add_direct_message_routes(Routes& routes) {
    routes.signed_in("POST", "/api/dms/{room}/messages", send);
    routes.signed_in("PATCH", "/api/dms/{room}/messages/{message}", edit);
    routes.signed_in("DELETE", "/api/dms/{room}/messages/{message}", remove);
}

}  // namespace zephro::api
