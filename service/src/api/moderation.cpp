// Ranks and moderation: making moderators, kicks, bans, time-outs and the server's log. The
// rank rule of domain/moderation.h holds for every action on another member.
#include "domain/moderation.h"
#include "api/routes.h"
#include "common/api_error.h"
#include "common/clock.h"
#include "db/statement.h"
#include "domain/access.h"
#include "domain/server_log.h"
#include "domain/servers.h"
#include "domain/validation.h"
#include "domain/voice.h"

namespace zephro::api {

namespace {

constexpr std::size_t max_ban_reason_length = 200;
// Millisecond conversions. For example, a 3-hour ban ends 3 × 3,600,000 = 10,800,000 ms after now.
constexpr std::int64_t ms_per_minute = 60 * 1000;
constexpr std::int64_t ms_per_hour = 60 * ms_per_minute;

// The acting moderator (or owner) and the member the route names, once the rank rule allows
// the action.
struct Action {
    // The caller's access: the server record and the caller's role there.
    ServerAccess actor;
    std::string target_id;
    // The target's membership; its role and timeout_until are used by the actions.
    Membership target;
    std::string target_name;  // as the server shows them
};

// Checks run in a fixed order: the caller's rank, then that the target is a member, then the rank
// rule between the two roles. Only after that is the shown name read. Any failure throws, so
// callers get either a full Action or nothing.
Action moderation_action(db::Session& sql, const Ctx& ctx, const char* required_rank) {
    auto actor = require_rank(sql, ctx.param("server"), ctx.me.id, required_rank);
    const std::string& target_id = ctx.param("user");
    auto target = require_target_member(sql, actor.server.id, target_id);
    check_may_act_on(ctx.me.id, actor.role, target_id, target.role);
    auto name = shown_name(sql, actor.server.id, target_id);
    return Action{std::move(actor), target_id, std::move(target), std::move(name)};
}

// Event for the member acted on; it names the server so they can show it after losing access.
Json notice(const char* type, const ServerRecord& server) {
    return Json{{"type", type}, {"server_id", server.id}, {"server_name", server.name}};
}

// Member ids without one user; std::erase drops every copy of that id.
std::vector<std::string> members_except(db::Session& sql, const std::string& server_id,
                                        const std::string& user_id) {
    auto members = server_member_ids(sql, server_id);
    std::erase(members, user_id);
    return members;
}

// Only the owner may change ranks, and only to moderator or member, so ownership cannot be given
// this way.
http::Response set_rank(Ctx& ctx) {
    const std::string rank = ctx.body().required_string("role");
    if (rank != "moderator" && rank != "member") {
        throw ApiError(400, "Поле «role» должно быть «moderator» или «member»");
    }
    ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        const auto action = moderation_action(sql, ctx, "owner");
        // If the rank is unchanged, nothing is written, logged or announced, yet the caller still
        // gets 200.
        if (action.target.role == rank) return;
        db::Statement update(sql,
                             "UPDATE members SET role = ? WHERE server_id = ? AND user_id = ?");
        update.bind(1, rank);
        update.bind(2, action.actor.server.id);
        update.bind(3, action.target_id);
        update.exec();
        // On demotion only, every voice channel of the server is passed to
        // end_voice_below_speak_rank for the target. This happens after the new role is written.
        if (rank == "member") {
            for (const auto& channel : server_channels(sql, action.actor.server.id)) {
                if (channel.type == "voice") {
                    end_voice_below_speak_rank(tx, ctx.env.events, channel, action.target_id);
                }
            }
        }
        append_log(
            sql, action.actor.server.id, ctx.me.id,
            {"role", action.target_name, rank == "moderator" ? "→ модератор" : "→ участник"});
        announce_servers_changed(tx, ctx.env.events, server_member_ids(sql, action.actor.server.id),
                                 action.actor.server.id);
    });
    return http::Response::ok();
}

// Kicks and bans: the member is removed and hears why; the others refresh the server.
void expel(db::WriteTx& tx, const Ctx& ctx, const Action& action, const Json& notice_event,
           const LogEntry& entry) {
    auto& sql = tx.sql();
    const std::string& server_id = action.actor.server.id;
    remove_member(tx, ctx.env.events, server_id, action.target_id);
    ctx.env.events.publish(tx, {action.target_id}, notice_event);
    announce_servers_changed(tx, ctx.env.events, server_member_ids(sql, server_id), server_id);
    append_log(sql, server_id, ctx.me.id, entry);
}

// Needs moderator rank plus the rank rule; the log entry has no detail text.
http::Response kick(Ctx& ctx) {
    ctx.db.write([&](db::WriteTx& tx) {
        const auto action = moderation_action(tx.sql(), ctx, "moderator");
        expel(tx, ctx, action, notice("ServerKicked", action.actor.server),
              {"kick", action.target_name, ""});
    });
    return http::Response::ok();
}

http::Response ban(Ctx& ctx) {
    const auto body = ctx.body();
    // hours 0 means permanent, stored as expires_at 0. For example, 24 gives now + 86,400,000.
    const std::int64_t hours = body.optional_integer("hours").value_or(0);
    if (hours < 0 || hours > max_ban_hours) {
        throw ApiError(400, "Поле «hours» — от 0 (навсегда) до " + std::to_string(max_ban_hours));
    }
    // An absent reason becomes "". limited_text returns nothing for a reason over 200 characters,
    // which gives 400.
    const auto reason =
        limited_text(body.optional_string("reason").value_or(""), max_ban_reason_length);
    if (!reason) {
        throw ApiError(400,
                       "Причина длиннее " + std::to_string(max_ban_reason_length) + " символов");
    }
    ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        const auto action = moderation_action(sql, ctx, "moderator");
        const std::string& server_id = action.actor.server.id;
        const std::int64_t now = now_ms();
        const std::int64_t expires_at = hours > 0 ? now + hours * ms_per_hour : 0;
        // There is one ban row per server and user, so banning again overwrites it rather than
        // adding a row. target_rank keeps the role the user had, which unban later checks against
        // the rank rule.
        db::Statement insert(sql,
                             "INSERT INTO bans (server_id, user_id, target_rank, reason, "
                             "expires_at, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?) "
                             "ON CONFLICT (server_id, user_id) DO UPDATE SET "
                             "target_rank = excluded.target_rank, reason = excluded.reason, "
                             "expires_at = excluded.expires_at, "
                             "created_by = excluded.created_by, created_at = excluded.created_at");
        insert.bind(1, server_id);
        insert.bind(2, action.target_id);
        insert.bind(3, action.target.role);
        insert.bind(4, *reason);
        insert.bind(5, expires_at);
        insert.bind(6, ctx.me.id);
        insert.bind(7, now);
        insert.exec();
        // Pending invitations to this server for the banned user are cleared from their list.
        db::Statement invitations(sql,
                                  "DELETE FROM server_invites WHERE server_id = ? AND to_id = ?");
        invitations.bind(1, server_id);
        invitations.bind(2, action.target_id);
        invitations.exec();
        Json event = notice("ServerBanned", action.actor.server);
        event["expires_at"] = expires_at;
        expel(tx, ctx, action, event,
              {"ban", action.target_name,
               hours > 0 ? "на " + std::to_string(hours) + " ч." : "навсегда"});
    });
    return http::Response::ok();
}

// The banned user is no longer a member, so the rank rule uses the role stored in the ban row.
http::Response unban(Ctx& ctx) {
    ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        const auto actor = require_rank(sql, ctx.param("server"), ctx.me.id, "moderator");
        const std::string& user_id = ctx.param("user");
        // Expired bans count as no ban, so unbanning one gives 404.
        db::Statement q(sql,
                        "SELECT target_rank FROM bans WHERE server_id = ? AND user_id = ? "
                        "AND (expires_at = 0 OR expires_at > ?)");
        q.bind(1, actor.server.id);
        q.bind(2, user_id);
        q.bind(3, now_ms());
        if (!q.executeStep()) throw ApiError(404, "Этот пользователь не забанен");
        check_may_act_on(ctx.me.id, actor.role, user_id, q.getColumn(0).getString());
        db::Statement remove(sql, "DELETE FROM bans WHERE server_id = ? AND user_id = ?");
        remove.bind(1, actor.server.id);
        remove.bind(2, user_id);
        remove.exec();
        append_log(sql, actor.server.id, ctx.me.id,
                   {"unban", shown_name(sql, actor.server.id, user_id), ""});
    });
    return http::Response::ok();
}

// Lists active bans for moderators, newest first and then by user id.
http::Response list_bans(Ctx& ctx) {
    return ctx.db.read([&](db::Session& sql) {
        const auto actor = require_rank(sql, ctx.param("server"), ctx.me.id, "moderator");
        db::Statement q(sql,
                        "SELECT b.user_id, u.nickname, u.avatar, b.reason, b.expires_at "
                        "FROM bans b JOIN users u ON u.id = b.user_id "
                        "WHERE b.server_id = ? AND (b.expires_at = 0 OR b.expires_at > ?) "
                        "ORDER BY b.created_at DESC, b.user_id");
        q.bind(1, actor.server.id);
        q.bind(2, now_ms());
        Json bans = Json::array();
        while (q.executeStep()) {
            bans.push_back(Json{{"user_id", q.getColumn(0).getString()},
                                {"nickname", q.getColumn(1).getString()},
                                {"avatar", q.getColumn(2).getString()},
                                {"reason", q.getColumn(3).getString()},
                                {"expires_at", q.getColumn(4).getInt64()}});
        }
        return http::Response::json(200, Json{{"bans", std::move(bans)}});
    });
}

// Writes the end of a time-out; 0 clears it. Used by both timeout and untimeout.
void set_timeout(db::Session& sql, const Action& action, std::int64_t until) {
    db::Statement update(
        sql, "UPDATE members SET timeout_until = ? WHERE server_id = ? AND user_id = ?");
    update.bind(1, until);
    update.bind(2, action.actor.server.id);
    update.bind(3, action.target_id);
    update.exec();
}

// The member keeps reading but may not chat, react or talk: they leave voice now and are
// refused until the time-out ends.
http::Response timeout(Ctx& ctx) {
    // Required, from 1 to max_timeout_minutes. For example, 10 gives an end of now + 600,000 ms.
    const std::int64_t minutes = ctx.body().required_integer("minutes");
    if (minutes < 1 || minutes > max_timeout_minutes) {
        throw ApiError(400, "Поле «minutes» — от 1 до " + std::to_string(max_timeout_minutes));
    }
    ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        const auto action = moderation_action(sql, ctx, "moderator");
        const std::string& server_id = action.actor.server.id;
        const std::int64_t until = now_ms() + minutes * ms_per_minute;
        set_timeout(sql, action, until);
        // The member is taken out of the server's voice and evicted from its rooms before the
        // notice goes out.
        end_voice_in_server(tx, ctx.env.events, server_id, action.target_id);
        evict_from_rooms(tx, ctx.env.events,
                         rooms::RoomEviction{server_id, std::nullopt, action.target_id, true});
        Json event = notice("ServerTimedOut", action.actor.server);
        event["until"] = until;
        ctx.env.events.publish(tx, {action.target_id}, event);
        // The target is left out of the general refresh and gets ServerTimedOut instead.
        announce_servers_changed(tx, ctx.env.events,
                                 members_except(sql, server_id, action.target_id), server_id);
        append_log(sql, server_id, ctx.me.id,
                   {"timeout", action.target_name, "на " + std::to_string(minutes) + " мин."});
    });
    return http::Response::ok();
}

http::Response untimeout(Ctx& ctx) {
    ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        const auto action = moderation_action(sql, ctx, "moderator");
        // A member who is not timed out, or whose time-out has ended, gets no write, event or log
        // entry.
        if (!timed_out(action.target.timeout_until, now_ms())) return;
        set_timeout(sql, action, 0);
        const std::string& server_id = action.actor.server.id;
        announce_servers_changed(tx, ctx.env.events, server_member_ids(sql, server_id), server_id);
        append_log(sql, server_id, ctx.me.id, {"untimeout", action.target_name, ""});
    });
    return http::Response::ok();
}

// Only moderators and above may read the server's log.
http::Response server_log(Ctx& ctx) {
    return ctx.db.read([&](db::Session& sql) {
        const auto actor = require_rank(sql, ctx.param("server"), ctx.me.id, "moderator");
        return http::Response::json(200, Json{{"log", server_log_json(sql, actor.server.id)}});
    });
}

}  // namespace

// Each action on a member uses the same {server}/members/{user} path shape that moderation_action
// reads from.
void add_moderation_routes(Routes& routes) {
    routes.signed_in("POST", "/api/servers/{server}/members/{user}/role", set_rank);
    routes.signed_in("POST", "/api/servers/{server}/members/{user}/kick", kick);
    routes.signed_in("POST", "/api/servers/{server}/members/{user}/ban", ban);
    routes.signed_in("POST", "/api/servers/{server}/members/{user}/unban", unban);
    routes.signed_in("GET", "/api/servers/{server}/bans", list_bans);
    routes.signed_in("POST", "/api/servers/{server}/members/{user}/timeout", timeout);
    routes.signed_in("POST", "/api/servers/{server}/members/{user}/untimeout", untimeout);
    routes.signed_in("GET", "/api/servers/{server}/log", server_log);
}

}  // namespace zephro::api
