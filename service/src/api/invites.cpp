// Server invitations between friends, and invite links anyone holding them may join by.
#include "api/routes.h"
#include "common/api_error.h"
#include "common/clock.h"
#include "common/ids.h"
#include "db/statement.h"
#include "domain/access.h"
#include "domain/invite_codes.h"
#include "domain/moderation.h"
#include "domain/servers.h"

namespace zephro::api {

namespace {

// Upper bound for a link's maxUses. The value 0 stands for no limit, so any accepted value lies in
// 0..1000000.
constexpr std::int64_t max_link_uses = 1000000;

// Builds the 200 reply with the server as this user sees it. member_role is read inside the
// caller's transaction, after any join, so a user who has just joined gets their new role.
http::Response server_reply(db::Session& sql, const std::string& server_id,
                            const std::string& user_id) {
    const auto server = find_server(sql, server_id);
    return http::Response::json(
        200, Json{{"server", server_json(sql, *server, member_role(sql, server_id, user_id))}});
}

// Makes the user a member (once) and tells the server's members; 403 while the user is
// banned from the server.
void join(db::WriteTx& tx, const ApiEnv& env, const std::string& server_id,
          const std::string& user_id) {
    auto& sql = tx.sql();
    // A user who is already a member changes nothing and sends no event, so joining twice is
    // harmless. For example, accepting an invitation to a server already joined by link does
    // nothing here.
    if (member_role(sql, server_id, user_id)) return;
    // The ban check runs only for newcomers and before add_member, so a banned user is refused
    // before any member row is written.
    refuse_if_banned(sql, server_id, user_id);
    add_member(sql, server_id, user_id, "member");
    // Once the user is a member, every pending friend invitation to this server for them is
    // removed. Accepting one invitation therefore clears the others too.
    db::Statement drop(sql, "DELETE FROM server_invites WHERE server_id = ? AND to_id = ?");
    drop.bind(1, server_id);
    drop.bind(2, user_id);
    drop.exec();
    // The member list is read after add_member, so the new member is among those told.
    announce_servers_changed(tx, env.events, server_member_ids(sql, server_id), server_id);
}

// Sends a friend an invitation to a server. The caller must be at least moderator there, and the
// target must exist, be a friend, not be a member and not be banned. The checks run in that order,
// so each failure gets its own status.
http::Response invite_friend(Ctx& ctx) {
    const auto body = ctx.body();
    const std::string to_id = body.required_string("to_id");
    const auto server = body.optional_object("server");
    // The server arrives as an object, not a bare id. A missing object, or one without a string
    // "id", is refused with 400 before the database is touched.
    if (!server || !server->contains("id") || !(*server)["id"].is_string()) {
        throw ApiError(400, "Поле «server» должно содержать «id» сервера");
    }
    const std::string server_id = (*server)["id"].get<std::string>();
    ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        // Rank is checked first, so a caller without moderator rank is refused before learning
        // whether the target user exists.
        const auto access = require_rank(sql, server_id, ctx.me.id, "moderator");
        if (!find_user(sql, to_id)) throw ApiError(404, "Пользователь не найден");
        if (!are_friends(sql, ctx.me.id, to_id)) {
            throw ApiError(403, "Пригласить можно только друга");
        }
        if (member_role(sql, server_id, to_id)) throw ApiError(409, "Пользователь уже на сервере");
        if (active_ban(sql, server_id, to_id)) {
            throw ApiError(403, "Пользователь забанен на этом сервере");
        }
        db::Statement insert(sql,
                             "INSERT INTO server_invites (id, server_id, from_id, to_id, "
                             "created_at) VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
        // With ON CONFLICT DO NOTHING, a row that clashes with an existing one is not inserted and
        // exec returns 0.
        insert.bind(1, new_id());
        insert.bind(2, server_id);
        insert.bind(3, ctx.me.id);
        insert.bind(4, to_id);
        insert.bind(5, now_ms());
        // The caller still gets 200 in this case, but no second event goes out.
        if (insert.exec() == 0) return;  // already invited
        // Only the invited user is told. The event carries the server's id, name and icon from the
        // access record, so the client can show it without another request.
        ctx.env.events.publish(tx, {to_id},
                               Json{{"type", "ServerInvite"},
                                    {"from_name", ctx.me.nickname},
                                    {"server", Json{{"id", access.server.id},
                                                    {"name", access.server.name},
                                                    {"icon", access.server.icon}}}});
    });
    return http::Response::ok();
}

// Lists invitations addressed to the caller, oldest first. Ties on created_at are ordered by id,
// so the order is stable.
http::Response list_invites(Ctx& ctx) {
    return ctx.db.read([&](db::Session& sql) {
        db::Statement q(sql,
                        "SELECT i.id, i.from_id, u.nickname, u.avatar, i.server_id "
                        "FROM server_invites i JOIN users u ON u.id = i.from_id "
                        "WHERE i.to_id = ? ORDER BY i.created_at, i.id");
        q.bind(1, ctx.me.id);
        Json invites = Json::array();
        while (q.executeStep()) {
            // Each row looks up its server separately. An invitation whose server is no longer
            // found is skipped rather than failing the whole list.
            const auto server = find_server(sql, q.getColumn(4).getString());
            if (!server) continue;
            invites.push_back(Json{{"id", q.getColumn(0).getString()},
                                   {"from_id", q.getColumn(1).getString()},
                                   {"from_name", q.getColumn(2).getString()},
                                   {"from_avatar", q.getColumn(3).getString()},
                                   {"server", server_json(sql, *server, std::nullopt)}});
        }
        return http::Response::json(200, Json{{"invites", std::move(invites)}});
    });
}

// Takes the user's invitation out of the list; replies with what it named.
struct Invitation {
    // The server the invitation is for.
    std::string server_id;
    // The inviter, who is told the answer.
    std::string from_id;
};
// Reads and deletes the invitation in one step. The match also requires to_id to be the caller, so
// an id of someone else's invitation gets the same 404 as a missing one. Both callers run this
// inside ctx.db.write.
Invitation take_invitation(db::Session& sql, const Ctx& ctx) {
    db::Statement q(sql,
                    "SELECT server_id, from_id FROM server_invites WHERE id = ? AND to_id = ?");
    q.bind(1, ctx.param("invite"));
    q.bind(2, ctx.me.id);
    if (!q.executeStep()) throw ApiError(404, "Приглашение не найдено");
    Invitation invitation{q.getColumn(0).getString(), q.getColumn(1).getString()};
    db::Statement remove(sql, "DELETE FROM server_invites WHERE id = ?");
    remove.bind(1, ctx.param("invite"));
    remove.exec();
    return invitation;
}

// Notifies only the inviter, with the caller's nickname and the answer type chosen by the caller.
void answer_inviter(db::WriteTx& tx, const Ctx& ctx, const Invitation& invitation,
                    const char* type) {
    ctx.env.events.publish(tx, {invitation.from_id},
                           Json{{"type", type}, {"to_name", ctx.me.nickname}});
}

// The invitation is taken first; join then adds the member, or returns early if they already are
// one. The inviter is told, and the reply shows the server after the join.
http::Response accept_invite(Ctx& ctx) {
    return ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        const auto invitation = take_invitation(sql, ctx);
        join(tx, ctx.env, invitation.server_id, ctx.me.id);
        answer_inviter(tx, ctx, invitation, "ServerInviteAccepted");
        return server_reply(sql, invitation.server_id, ctx.me.id);
    });
}

// Declining removes the invitation and notifies the inviter; no membership changes.
http::Response decline_invite(Ctx& ctx) {
    ctx.db.write([&](db::WriteTx& tx) {
        const auto invitation = take_invitation(tx.sql(), ctx);
        answer_inviter(tx, ctx, invitation, "ServerInviteDeclined");
    });
    return http::Response::ok();
}

http::Response create_link(Ctx& ctx) {
    // An absent maxUses becomes 0, meaning unlimited. For example, 5 lets five newcomers join by
    // the link.
    const std::int64_t max_uses = ctx.body().optional_integer("maxUses").value_or(0);
    if (max_uses < 0 || max_uses > max_link_uses) {
        throw ApiError(
            400, "Поле «maxUses» — от 0 (без ограничений) до " + std::to_string(max_link_uses));
    }
    return ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        // Only a moderator or above may create links; the server id comes from the access record,
        // not straight from the path.
        const auto access = require_rank(sql, ctx.param("server"), ctx.me.id, "moderator");
        // One link per server: a new one replaces the old.
        db::Statement drop(sql, "DELETE FROM invite_links WHERE server_id = ?");
        drop.bind(1, access.server.id);
        drop.exec();
        // Codes are drawn at random, and one that clashes with an existing code inserts nothing,
        // so another is drawn.
        std::string code;
        for (int attempt = 0;; ++attempt) {
            code = new_invite_code();
            db::Statement insert(sql,
                                 "INSERT INTO invite_links (code, server_id, created_by, "
                                 "max_uses, created_at) VALUES (?, ?, ?, ?, ?) "
                                 "ON CONFLICT DO NOTHING");
            insert.bind(1, code);
            insert.bind(2, access.server.id);
            insert.bind(3, ctx.me.id);
            insert.bind(4, max_uses);
            insert.bind(5, now_ms());
            if (insert.exec() == 1) break;
            // Attempts 0 through 8 give nine tries; after that a runtime_error is thrown, not an
            // ApiError.
            if (attempt == 8) throw std::runtime_error("no free invite code");
        }
        // The reply carries the full link built from this node's address, not the bare code.
        return http::Response::json(
            200, Json{{"link", invite_url(ctx.env.node_url, code)}, {"maxUses", max_uses}});
    });
}

// Returns the server's current link to moderators, or an empty object when there is none or it is
// used up. For example, max_uses 3 with uses 3 reads as no link.
http::Response get_link(Ctx& ctx) {
    return ctx.db.read([&](db::Session& sql) {
        const auto access = require_rank(sql, ctx.param("server"), ctx.me.id, "moderator");
        db::Statement q(sql,
                        "SELECT code, max_uses FROM invite_links WHERE server_id = ? AND "
                        "(max_uses = 0 OR uses < max_uses)");
        q.bind(1, access.server.id);
        if (!q.executeStep()) return http::Response::json(200, Json::object());
        return http::Response::json(
            200,
            Json{{"link", Json{{"url", invite_url(ctx.env.node_url, q.getColumn(0).getString())},
                               {"maxUses", q.getColumn(1).getInt64()}}}});
    });
}

http::Response join_by_link(Ctx& ctx) {
    // An empty result from invite_code_from_text gives 400 before any database work.
    const auto code = invite_code_from_text(ctx.body().required_string("code"));
    if (!code) throw ApiError(400, "Некорректный код или ссылка-приглашение");
    return ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        db::Statement q(sql, "SELECT server_id, max_uses, uses FROM invite_links WHERE code = ?");
        q.bind(1, *code);
        // 404 covers a code never issued and one deleted when create_link made a newer link.
        if (!q.executeStep()) throw ApiError(404, "Приглашение не найдено или больше не действует");
        const std::string server_id = q.getColumn(0).getString();
        const std::int64_t max_uses = q.getColumn(1).getInt64();
        const std::int64_t uses = q.getColumn(2).getInt64();
        // Existing members skip both the limit and the counter, so reopening a used-up link to
        // one's own server still succeeds and uses no place.
        if (!member_role(sql, server_id, ctx.me.id)) {
            // max_uses 0 never runs out. With max_uses 2 and uses 2, the next newcomer gets 410.
            if (max_uses > 0 && uses >= max_uses) {
                throw ApiError(410, "Ссылка-приглашение больше не действует");
            }
            // The use counter rises only for newcomers, within the same transaction as their join.
            db::Statement count(sql, "UPDATE invite_links SET uses = uses + 1 WHERE code = ?");
            count.bind(1, *code);
            count.exec();
            join(tx, ctx.env, server_id, ctx.me.id);
        }
        return server_reply(sql, server_id, ctx.me.id);
    });
}

}  // namespace

// Every invite route requires a signed-in caller.
void add_invite_routes(Routes& routes) {
    routes.signed_in("POST", "/api/servers/invite", invite_friend);
    routes.signed_in("GET", "/api/server-invites", list_invites);
    routes.signed_in("POST", "/api/server-invites/{invite}/accept", accept_invite);
    routes.signed_in("POST", "/api/server-invites/{invite}/decline", decline_invite);
    routes.signed_in("POST", "/api/servers/{server}/invite-link", create_link);
    routes.signed_in("GET", "/api/servers/{server}/invite-link", get_link);
    routes.signed_in("POST", "/api/join-link", join_by_link);
}

}  // namespace zephro::api
