// A server's member list and each member's own look on the server.
#include "domain/members.h"
#include "api/routes.h"
#include "common/api_error.h"
#include "db/statement.h"
#include "domain/access.h"
#include "domain/roles.h"

namespace zephro::api {

namespace {

// Any member may read the list; require_member refuses non-members before the list is built.
http::Response list_members(Ctx& ctx) {
    return ctx.db.read([&](db::Session& sql) {
        const auto access = require_member(sql, ctx.param("server"), ctx.me.id);
        return http::Response::json(200,
                                    Json{{"members", server_members_json(sql, access.server.id)}});
    });
}

// Only oneself: `color` ("#RRGGBB" or empty) and `nick` (empty clears it), each optional.
http::Response update_appearance(Ctx& ctx) {
    // The path names a user, but only the caller's own id is accepted, so no member can change
    // another member's look.
    if (ctx.param("user") != ctx.me.id) {
        throw ApiError(403, "Изменять ник и цвет на сервере можно только себе");
    }
    const auto body = ctx.body();
    const auto color = body.optional_string("color");
    const auto nick = body.optional_string("nick");
    // Only both fields being absent is an error; an empty string counts as given.
    if (!color && !nick) throw ApiError(400, "Укажите «color» или «nick»");
    Json event{{"type", "MemberAppearanceChanged"}, {"user_id", ctx.me.id}};
    // Values are validated before the transaction opens and stored in the event. The update binds
    // these same strings, so the saved value and the broadcast value are identical.
    if (color) event["color"] = validated_color(*color);
    if (nick) event["nick"] = validated_server_nick(*nick);
    ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        const auto access = require_member(sql, ctx.param("server"), ctx.me.id);
        db::Statement update(sql,
                             "UPDATE members SET color = coalesce(?, color), "
                             "nick = coalesce(?, nick) WHERE server_id = ? AND user_id = ?");
        // A parameter left unbound is NULL: that field keeps its value.
        if (color) update.bind(1, event["color"].get<std::string>());
        // The nick is bound only when it was given.
        if (nick) update.bind(2, event["nick"].get<std::string>());
        update.bind(3, access.server.id);
        update.bind(4, ctx.me.id);
        update.exec();
        // server_id is taken from the access record, after membership has been confirmed.
        event["server_id"] = access.server.id;
        // Every member, the caller included, receives the change.
        ctx.env.events.publish(tx, server_member_ids(sql, access.server.id), event);
    });
    return http::Response::ok();
}

}  // namespace

void add_member_routes(Routes& routes) {
    routes.signed_in("GET", "/api/servers/{server}/members", list_members);
    routes.signed_in("POST", "/api/servers/{server}/members/{user}/appearance", update_appearance);
}

}  // namespace zephro::api
