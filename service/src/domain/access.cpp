/*
 * Answers the access questions that other domain code asks before acting: whether a user belongs
 * to a server and with what rank, whether two users are friends, who a server's members are, and
 * whether a user may use a room. The require_ functions build on the plain lookups and turn a
 * missing server, channel or membership into an ApiError with status 404 or 403, so callers get
 * either the access record or an exception.
 */
#include "domain/access.h"

#include "common/api_error.h"
#include "db/statement.h"
#include "domain/ranks.h"

namespace zephro {

std::optional<std::string> member_role(db::Session& sql, const std::string& server_id,
                                       const std::string& user_id) {
    db::Statement q(sql, "SELECT role FROM members WHERE server_id = ? AND user_id = ?");
    q.bind(1, server_id);
    q.bind(2, user_id);
    if (!q.executeStep()) return std::nullopt;
    return q.getColumn(0).getString();
}

std::optional<Membership> find_membership(db::Session& sql, const std::string& server_id,
                                          const std::string& user_id) {
    db::Statement q(sql,
                    "SELECT role, timeout_until FROM members WHERE server_id = ? AND "
                    "user_id = ?");
    q.bind(1, server_id);
    q.bind(2, user_id);
    if (!q.executeStep()) return std::nullopt;
    return Membership{q.getColumn(0).getString(), q.getColumn(1).getInt64()};
}

// Only the row with a as user_id and b as friend_id is looked for; the reverse row is not
// consulted.
bool are_friends(db::Session& sql, const std::string& a, const std::string& b) {
    db::Statement q(sql, "SELECT 1 FROM friendships WHERE user_id = ? AND friend_id = ?");
    q.bind(1, a);
    q.bind(2, b);
    return q.executeStep();
}

// Rows come back in no set order, since the query has no ORDER BY.
std::vector<std::string> server_member_ids(db::Session& sql, const std::string& server_id) {
    db::Statement q(sql, "SELECT user_id FROM members WHERE server_id = ?");
    q.bind(1, server_id);
    std::vector<std::string> ids;
    while (q.executeStep()) ids.push_back(q.getColumn(0).getString());
    return ids;
}

ServerAccess require_member(db::Session& sql, const std::string& server_id,
                            const std::string& user_id) {
    // The server is looked up before the membership, so an unknown server gives 404 even to a user
    // who would not be a member.
    auto server = find_server(sql, server_id);
    if (!server) throw ApiError(404, "Сервер не найден");
    auto role = member_role(sql, server_id, user_id);
    if (!role) throw ApiError(403, "Вы не участник этого сервера");
    return ServerAccess{std::move(*server), std::move(*role)};
}

ServerAccess require_rank(db::Session& sql, const std::string& server_id,
                          const std::string& user_id, const char* required) {
    auto access = require_member(sql, server_id, user_id);
    if (!rank_at_least(access.role, required)) {
        // The refusal text depends on the rank asked for: a rank valued at or above "owner" gets
        // the owner-only message, any lower one the moderators-and-owner message.
        throw ApiError(403, rank_value(required) >= rank_value("owner")
                                ? "Это может только владелец сервера"
                                : "Это могут только модераторы и владелец сервера");
    }
    return access;
}

// Expects dm or channel to be set, as require_room_access leaves it; a channel's audience is every
// member of its server, whatever the channel.
std::vector<std::string> RoomAccess::audience(db::Session& sql) const {
    if (dm) return {dm->first, dm->second};
    return server_member_ids(sql, channel->server_id);
}

RoomAccess require_room_access(db::Session& sql, const std::string& room_id,
                               const std::string& user_id) {
    RoomAccess access;
    access.room_id = room_id;
    // A direct-message room needs a parseable id, the user as one of its two people and an
    // existing other user; role and timeout_until keep their defaults there.
    if (is_dm_room_id(room_id)) {
        access.dm = parse_dm_room(room_id);
        if (!access.dm) throw ApiError(404, "Неверный идентификатор личного чата");
        if (!access.dm->includes(user_id)) throw ApiError(403, "Это чужой личный чат");
        if (!find_user(sql, access.dm->other(user_id))) {
            throw ApiError(404, "Собеседник не найден");
        }
        return access;
    }
    access.channel = find_channel(sql, room_id);
    if (!access.channel) throw ApiError(404, "Канал не найден");
    auto membership = find_membership(sql, access.channel->server_id, user_id);
    if (!membership) throw ApiError(403, "Нет доступа к этому каналу");
    access.role = std::move(membership->role);
    access.timeout_until = membership->timeout_until;
    return access;
}

}  // namespace zephro
