/*
 * Tracks each user's single voice state in voice_states, keyed by user and holding the node and
 * connection that made it. join_voice upserts the row and announces it. leave_voice deletes the
 * row only for the connection that owns it. The end_voice functions find the affected rows and
 * pass each through leave_voice, so every leave is announced the same way. Announcements go to the
 * members of the channel's server. end_voice_below_speak_rank also publishes a room eviction, so
 * that sockets missing from voice_states are removed too. global_voice_state reads the current
 * states for a user.
 */
#include "domain/voice.h"

#include "common/clock.h"
#include "db/statement.h"
#include "domain/access.h"
#include "domain/presence.h"
#include "domain/ranks.h"
#include "domain/servers.h"

#include <optional>

namespace zephro {

namespace {

Json voice_state_update(const UserRecord& user, const std::string& room_id) {
    return Json{{"type", "VoiceStateUpdate"}, {"user_id", user.id},
                {"room_id", room_id},         {"name", user.nickname},
                {"avatar", user.avatar},      {"avatar_frame", user.avatar_frame}};
}

struct VoiceState {
    std::string room_id;
    std::string connection_id;
};

// There is at most one row per user, since the upsert below conflicts on user_id.
std::optional<VoiceState> current_state(db::Session& sql, const std::string& user_id) {
    db::Statement q(sql, "SELECT room_id, connection_id FROM voice_states WHERE user_id = ?");
    q.bind(1, user_id);
    if (!q.executeStep()) return std::nullopt;
    return VoiceState{q.getColumn(0).getString(), q.getColumn(1).getString()};
}

void announce(db::WriteTx& tx, const gateway::EventLog& events, const std::string& server_id,
              const std::string& user_id, const std::string& room_id) {
    auto& sql = tx.sql();
    // An unknown user is skipped without any event; an empty room_id in the update means the user
    // left voice.
    if (const auto user = find_user(sql, user_id)) {
        events.publish(tx, server_member_ids(sql, server_id), voice_state_update(*user, room_id));
    }
}

}  // namespace

void join_voice(db::WriteTx& tx, const gateway::EventLog& events, const ChannelRecord& channel,
                const std::string& user_id, const std::string& node_id,
                const std::string& connection_id) {
    auto& sql = tx.sql();
    // Moving to another server's channel: the old server hears that the user left.
    if (const auto previous = current_state(sql, user_id)) {
        const auto old_channel = find_channel(sql, previous->room_id);
        // A move within the same server needs no leave event, because the join announcement below
        // carries the new room id to the same audience. An old channel that no longer exists gets
        // no announcement.
        if (old_channel && old_channel->server_id != channel.server_id) {
            announce(tx, events, old_channel->server_id, user_id, "");
        }
    }
    db::Statement upsert(sql,
                         "INSERT INTO voice_states (user_id, room_id, node_id, connection_id) "
                         "VALUES (?, ?, ?, ?) ON CONFLICT (user_id) DO UPDATE SET "
                         "room_id = excluded.room_id, node_id = excluded.node_id, "
                         "connection_id = excluded.connection_id");
    upsert.bind(1, user_id);
    upsert.bind(2, channel.id);
    upsert.bind(3, node_id);
    upsert.bind(4, connection_id);
    upsert.exec();
    announce(tx, events, channel.server_id, user_id, channel.id);
}

void leave_voice(db::WriteTx& tx, const gateway::EventLog& events, const std::string& user_id,
                 const std::string& connection_id) {
    auto& sql = tx.sql();
    const auto state = current_state(sql, user_id);
    // Returns quietly when there is no state, so leaving twice is harmless.
    if (!state || state->connection_id != connection_id) return;
    db::Statement remove(sql, "DELETE FROM voice_states WHERE user_id = ?");
    remove.bind(1, user_id);
    remove.exec();
    // The row is deleted even when its channel is gone; only the announcement needs the channel's
    // server.
    if (const auto channel = find_channel(sql, state->room_id)) {
        announce(tx, events, channel->server_id, user_id, "");
    }
}

void end_voice_in_server(db::WriteTx& tx, const gateway::EventLog& events,
                         const std::string& server_id, const std::string& user_id) {
    db::Statement q(tx.sql(),
                    "SELECT v.connection_id FROM voice_states v "
                    "JOIN channels c ON c.id = v.room_id "
                    "WHERE v.user_id = ? AND c.server_id = ?");
    q.bind(1, user_id);
    q.bind(2, server_id);
    // The user has at most one voice state, so at most one row matches.
    if (!q.executeStep()) return;
    const std::string connection_id = q.getColumn(0).getString();
    leave_voice(tx, events, user_id, connection_id);
}

void end_voice_in_channel(db::WriteTx& tx, const gateway::EventLog& events,
                          const std::string& channel_id) {
    db::Statement q(tx.sql(), "SELECT user_id, connection_id FROM voice_states WHERE room_id = ?");
    q.bind(1, channel_id);
    std::vector<std::pair<std::string, std::string>> states;
    // All rows are read before anyone leaves, so the deletes in leave_voice run only after this
    // read is done.
    while (q.executeStep())
        states.emplace_back(q.getColumn(0).getString(), q.getColumn(1).getString());
    for (const auto& [user_id, connection_id] : states)
        leave_voice(tx, events, user_id, connection_id);
}

void end_voice_below_speak_rank(db::WriteTx& tx, const gateway::EventLog& events,
                                const ChannelRecord& channel,
                                const std::optional<std::string>& user_id) {
    if (!rank_at_least(channel.speak_role, "moderator")) return;  // every member may speak
    auto& sql = tx.sql();
    // One member or all of them; no untyped "? IS NULL" parameter, which PostgreSQL refuses.
    const std::string query =
        "SELECT m.user_id, m.role, v.connection_id FROM members m "
        "LEFT JOIN voice_states v ON v.user_id = m.user_id AND v.room_id = ? "
        "WHERE m.server_id = ? AND (m.role <> 'member' OR v.user_id IS NOT NULL)" +
        std::string(user_id ? " AND m.user_id = ?" : "");
    // Plain members with no voice state in this channel are not in the rows. In the all-members
    // case they are also not in keep, so their room sockets are still evicted.
    db::Statement q(sql, query);
    q.bind(1, channel.id);
    q.bind(2, channel.server_id);
    if (user_id) q.bind(3, *user_id);
    std::vector<std::string> allowed;
    std::vector<std::pair<std::string, std::string>> leaving;  // user, voice connection
    while (q.executeStep()) {
        const std::string member = q.getColumn(0).getString();
        // Each row is sorted by rank. At or above the speak rank, the member is allowed. Below it
        // with a voice state here, they leave. Below it with no state, nothing happens beyond the
        // eviction.
        if (rank_at_least(q.getColumn(1).getString(), channel.speak_role)) {
            allowed.push_back(member);
        } else if (!q.getColumn(2).isNull()) {
            leaving.emplace_back(member, q.getColumn(2).getString());
        }
    }
    for (const auto& [member, connection_id] : leaving) {
        leave_voice(tx, events, member, connection_id);
    }
    // Room sockets are not all in voice_states (a user's voice state follows their latest
    // join), so the rooms are emptied of everyone but those allowed, not of a list of leavers.
    rooms::RoomEviction eviction{channel.server_id, channel.id, user_id, true};
    // For one user, ranking high enough means nothing to evict, and otherwise the eviction names
    // that user. For all members, everyone in the channel's rooms except the allowed is evicted.
    if (user_id) {
        if (!allowed.empty()) return;
    } else {
        eviction.keep = std::move(allowed);
    }
    evict_from_rooms(tx, events, eviction);
}

Json global_voice_state(db::Session& sql, const std::string& user_id) {
    db::Statement q(sql,
                    "SELECT v.user_id, v.room_id, u.nickname, u.avatar, u.avatar_frame "
                    "FROM voice_states v "
                    "JOIN channels c ON c.id = v.room_id "
                    "JOIN members m ON m.server_id = c.server_id AND m.user_id = ? "
                    "JOIN users u ON u.id = v.user_id "
                    "JOIN nodes n ON n.id = v.node_id AND n.lease_until >= ?");
    q.bind(1, user_id);
    // States whose node has a lease_until already in the past are left out.
    q.bind(2, now_ms());
    Json states = Json::array();
    while (q.executeStep()) {
        states.push_back(Json{{"user_id", q.getColumn(0).getString()},
                              {"room_id", q.getColumn(1).getString()},
                              {"name", q.getColumn(2).getString()},
                              {"avatar", q.getColumn(3).getString()},
                              {"avatar_frame", q.getColumn(4).getString()}});
    }
    return Json{{"type", "GlobalVoiceState"}, {"states", std::move(states)}};
}

}  // namespace zephro
