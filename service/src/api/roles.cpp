// Custom roles of a server: listing (members), creating, changing, deleting and handing them
// out (the owner). Every change tells the server's members "RolesChanged".
#include "domain/roles.h"
#include "api/routes.h"
#include "common/api_error.h"
#include "common/ids.h"
#include "db/statement.h"
#include "domain/access.h"
#include "domain/moderation.h"

#include <set>

namespace zephro::api {

namespace {

// Publishes inside tx to every current member from server_member_ids. The event names only the
// server, not which role or member changed.
void announce_roles_changed(db::WriteTx& tx, const ApiEnv& env, const std::string& server_id) {
    env.events.publish(tx, server_member_ids(tx.sql(), server_id),
                       Json{{"type", "RolesChanged"}, {"server_id", server_id}});
}

// The lookup is scoped to server_id, so a role id that belongs to another server gives 404.
RoleRecord require_role(db::Session& sql, const std::string& server_id, const Ctx& ctx) {
    auto role = find_role(sql, server_id, ctx.param("role"));
    if (!role) throw ApiError(404, "Роль не найдена");
    return std::move(*role);
}

http::Response list_roles(Ctx& ctx) {
    return ctx.db.read([&](db::Session& sql) {
        // Any member may list roles; no rank is required.
        const auto access = require_member(sql, ctx.param("server"), ctx.me.id);
        Json roles = Json::array();
        for (const auto& role : server_roles(sql, access.server.id)) {
            roles.push_back(role_json(role));
        }
        return http::Response::json(200, Json{{"roles", std::move(roles)}});
    });
}

http::Response create_role(Ctx& ctx) {
    const auto body = ctx.body();
    const std::string name = validated_role_name(body.required_string("name"));
    const std::string color = validated_color(body.optional_string("color").value_or(""));
    return ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        // Only a caller who passes require_rank with "owner" may create roles.
        const auto access = require_rank(sql, ctx.param("server"), ctx.me.id, "owner");
        // Column 0 is the server's role count. Column 1 is the highest position, or 0 when the
        // server has none, thanks to coalesce.
        db::Statement count(sql,
                            "SELECT count(*), coalesce(max(position), 0) FROM roles "
                            "WHERE server_id = ?");
        count.bind(1, access.server.id);
        count.executeStep();
        // Cast because max_roles_per_server is a size_t constant. The check and the insert share
        // the transaction.
        if (static_cast<std::size_t>(count.getColumn(0).getInt64()) >= max_roles_per_server) {
            throw ApiError(400, "На сервере уже " + std::to_string(max_roles_per_server) +
                                    " ролей — это предел");
        }
        const RoleRecord role{new_id(), access.server.id, name, color};
        db::Statement insert(sql,
                             "INSERT INTO roles (id, server_id, name, color, position) "
                             "VALUES (?, ?, ?, ?, ?)");
        insert.bind(1, role.id);
        insert.bind(2, role.server_id);
        insert.bind(3, role.name);
        insert.bind(4, role.color);
        // The new role goes after all existing ones: with positions 1, 2 and 5 it gets 6, and on
        // an empty server it gets 1. Deleted roles leave gaps, since this uses max + 1, not count
        // + 1.
        insert.bind(5, count.getColumn(1).getInt64() + 1);
        insert.exec();
        announce_roles_changed(tx, ctx.env, access.server.id);
        return http::Response::json(200, Json{{"role", role_json(role)}});
    });
}

http::Response update_role(Ctx& ctx) {
    const auto body = ctx.body();
    // Both fields are optional, and an absent one keeps the role's stored value.
    const auto name = body.optional_string("name");
    const auto color = body.optional_string("color");
    return ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        const auto access = require_rank(sql, ctx.param("server"), ctx.me.id, "owner");
        RoleRecord role = require_role(sql, access.server.id, ctx);
        // Validation runs inside the transaction after the lookup. An invalid value throws before
        // the UPDATE, so nothing is written.
        if (name) role.name = validated_role_name(*name);
        if (color) role.color = validated_color(*color);
        // Both columns are always written, and the event is published even when the body held
        // neither field.
        db::Statement update(sql, "UPDATE roles SET name = ?, color = ? WHERE id = ?");
        update.bind(1, role.name);
        update.bind(2, role.color);
        update.bind(3, role.id);
        update.exec();
        announce_roles_changed(tx, ctx.env, access.server.id);
        return http::Response::json(200, Json{{"role", role_json(role)}});
    });
}

http::Response delete_role(Ctx& ctx) {
    ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        const auto access = require_rank(sql, ctx.param("server"), ctx.me.id, "owner");
        const RoleRecord role = require_role(sql, access.server.id, ctx);
        // Only the roles row is deleted by this statement; member_roles is not touched here.
        db::Statement remove(sql, "DELETE FROM roles WHERE id = ?");
        remove.bind(1, role.id);
        remove.exec();
        announce_roles_changed(tx, ctx.env, access.server.id);
    });
    return http::Response::ok();
}

// The complete new set of a member's roles.
std::set<std::string> requested_role_ids(const JsonReader& body) {
    // The field must be present and be an array no longer than max_roles_per_server, and every
    // element must be a string. Duplicates collapse in the set, so ["a","a"] becomes {"a"}. An
    // empty array is accepted.
    const auto it = body.json().find("role_ids");
    if (it == body.json().end() || !it->is_array() || it->size() > max_roles_per_server) {
        throw ApiError(400, "Поле «role_ids» должно быть списком ролей");
    }
    std::set<std::string> ids;
    for (const auto& id : *it) {
        if (!id.is_string()) throw ApiError(400, "Поле «role_ids» должно быть списком ролей");
        ids.insert(id.get<std::string>());
    }
    return ids;
}

http::Response set_member_roles(Ctx& ctx) {
    // Parsed before the transaction, so a malformed body fails without using a database worker's
    // time in a write.
    const auto role_ids = requested_role_ids(ctx.body());
    ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        const auto access = require_rank(sql, ctx.param("server"), ctx.me.id, "owner");
        const std::string& user_id = ctx.param("user");
        // The target must be a member, and check_may_act_on compares the caller's and target's
        // roles before anything changes.
        const auto target = require_target_member(sql, access.server.id, user_id);
        check_may_act_on(ctx.me.id, access.role, user_id, target.role);
        // Every id is checked before the clear below, so one unknown role throws 400 while the
        // member's old roles are still in place.
        for (const auto& id : role_ids) {
            if (!find_role(sql, access.server.id, id)) throw ApiError(400, "Неизвестная роль");
        }
        // Replace semantics: all of the member's rows are deleted, then the requested set is
        // inserted. An empty set leaves the member with no custom roles.
        db::Statement clear(sql, "DELETE FROM member_roles WHERE server_id = ? AND user_id = ?");
        clear.bind(1, access.server.id);
        clear.bind(2, user_id);
        clear.exec();
        for (const auto& id : role_ids) {
            db::Statement insert(sql,
                                 "INSERT INTO member_roles (server_id, user_id, role_id) "
                                 "VALUES (?, ?, ?)");
            insert.bind(1, access.server.id);
            insert.bind(2, user_id);
            insert.bind(3, id);
            insert.exec();
        }
        // Sent to all members, not just the target, because every member's view of roles may
        // change.
        announce_roles_changed(tx, ctx.env, access.server.id);
    });
    return http::Response::ok();
}

}  // namespace

void add_role_routes(Routes& routes) {
    routes.signed_in("GET", "/api/servers/{server}/roles", list_roles);
    routes.signed_in("POST", "/api/servers/{server}/roles", create_role);
    routes.signed_in("PATCH", "/api/servers/{server}/roles/{role}", update_role);
    routes.signed_in("DELETE", "/api/servers/{server}/roles/{role}", delete_role);
    routes.signed_in("POST", "/api/servers/{server}/members/{user}/roles", set_member_roles);
}

}  // namespace zephro::api
