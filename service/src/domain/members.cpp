/*
 * Builds a server's member list for clients and checks server nicknames. server_members_json reads
 * the server's roles once, groups each member's role assignments in that list's order, then walks
 * the members joined with their user rows, working out each one's visible presence, role colour
 * and active time-out.
 */
#include "domain/members.h"

#include "common/api_error.h"
#include "common/clock.h"
#include "common/text.h"
#include "db/statement.h"
#include "domain/moderation.h"
#include "domain/presence.h"
#include "domain/roles.h"

#include <algorithm>
#include <map>
#include <vector>

namespace zephro {

// Surrounding space is dropped before the length is counted in UTF-8 characters; an empty nick
// passes.
std::string validated_server_nick(const std::string& nick) {
    std::string trimmed(trim(nick));
    if (utf8_length(trimmed) > max_server_nick_length) {
        throw ApiError(400, "Ник на сервере — не длиннее " +
                                std::to_string(max_server_nick_length) + " символов");
    }
    return trimmed;
}

namespace {

// Each member's roles, in the server's role order.
std::map<std::string, std::vector<const RoleRecord*>> roles_by_member(
    db::Session& sql, const std::string& server_id, const std::vector<RoleRecord>& roles) {
    // Maps each role id to its position in roles, used both to drop assignments of roles missing
    // from the list and to sort each member's roles.
    std::map<std::string, std::size_t> order;
    for (std::size_t i = 0; i < roles.size(); ++i) order[roles[i].id] = i;
    db::Statement q(sql, "SELECT user_id, role_id FROM member_roles WHERE server_id = ?");
    q.bind(1, server_id);
    std::map<std::string, std::vector<const RoleRecord*>> held;
    while (q.executeStep()) {
        const auto it = order.find(q.getColumn(1).getString());
        // The stored pointers point into roles, so the returned map is usable only while that
        // vector lives.
        if (it != order.end()) held[q.getColumn(0).getString()].push_back(&roles[it->second]);
    }
    for (auto& [user, list] : held) {
        std::sort(list.begin(), list.end(), [&](const RoleRecord* a, const RoleRecord* b) {
            return order[a->id] < order[b->id];
        });
    }
    return held;
}

}  // namespace

Json server_members_json(db::Session& sql, const std::string& server_id) {
    const std::int64_t now = now_ms();
    const auto roles = server_roles(sql, server_id);
    const auto held = roles_by_member(sql, server_id, roles);
    // A member counts as present only if some presence row of theirs sits on a node whose
    // lease_until is not before now; the numbered parameters ?1 and ?2 are bound by position
    // below.
    db::Statement q(sql,
                    "SELECT m.user_id, m.role, m.nick, m.color, m.timeout_until, u.nickname, "
                    "u.avatar, u.avatar_frame, u.status, u.activity, u.custom_status, "
                    "EXISTS (SELECT 1 FROM presence p JOIN nodes n ON n.id = p.node_id "
                    "WHERE p.user_id = m.user_id AND n.lease_until >= ?2) "
                    "FROM members m JOIN users u ON u.id = m.user_id "
                    "WHERE m.server_id = ?1 ORDER BY m.joined_at, m.user_id");
    q.bind(1, server_id);
    q.bind(2, now);
    Json members = Json::array();
    while (q.executeStep()) {
        const std::string id = q.getColumn(0).getString();
        // Only status, activity and custom status are read into the record before it goes to
        // visible_presence.
        UserRecord user;
        user.status = q.getColumn(8).getString();
        user.activity = q.getColumn(9).getString();
        user.custom_status = q.getColumn(10).getString();
        const auto presence = visible_presence(user, q.getColumn(11).getInt() != 0);
        const std::int64_t timeout_until = q.getColumn(4).getInt64();

        Json member_roles = Json::array();
        std::string color;
        if (const auto it = held.find(id); it != held.end()) {
            for (const RoleRecord* role : it->second) member_roles.push_back(role_json(*role));
            // Members holding no listed role keep an empty roles array and an empty roleColor.
            color = role_color(it->second);
        }
        // online follows from the visible status, and timeoutUntil is 0 unless timed_out reports
        // the stored end as still in force at now.
        members.push_back(
            Json{{"id", id},
                 {"nickname", q.getColumn(5).getString()},
                 {"serverNick", q.getColumn(2).getString()},
                 {"nickColor", q.getColumn(3).getString()},
                 {"roleColor", color},
                 {"roles", std::move(member_roles)},
                 {"avatar", q.getColumn(6).getString()},
                 {"avatarFrame", q.getColumn(7).getString()},
                 {"role", q.getColumn(1).getString()},
                 {"online", presence.status != "offline"},
                 {"status", presence.status},
                 {"activity", presence.activity},
                 {"customStatus", presence.custom_status},
                 {"timeoutUntil", timed_out(timeout_until, now) ? timeout_until : 0}});
    }
    return members;
}

}  // namespace zephro
