/*
 * Tracks which users are connected and tells their friends and co-members when what those people
 * see changes. Each gateway connection is a presence row tied to a node. A user counts as online
 * while any of their rows sits on a node whose lease has not expired. Attach announces only on the
 * first connection and detach only on the last, while change_presence announces only when the
 * visible presence differs. Events are published within the caller's write transaction.
 */
#include "domain/presence.h"

#include "common/clock.h"
#include "db/statement.h"

namespace zephro {

namespace {

Json status_changed_event(const std::string& user_id, const VisiblePresence& presence) {
    return Json{{"type", "UserStatusChanged"},
                {"user_id", user_id},
                {"status", presence.status},
                {"activity", presence.activity},
                {"custom_status", presence.custom_status}};
}

void announce(db::WriteTx& tx, const gateway::EventLog& events, const UserRecord& user,
              bool online) {
    // The event carries the visible presence, so a user whose chosen status is offline is
    // announced as offline with no activity.
    events.publish(tx, presence_audience(tx.sql(), user.id),
                   status_changed_event(user.id, visible_presence(user, online)));
}

}  // namespace

std::vector<std::string> presence_audience(db::Session& sql, const std::string& user_id) {
    // ?1 is reused in all three comparisons. UNION removes duplicates, so a friend who also shares
    // a server appears once.
    db::Statement q(sql,
                    "SELECT friend_id FROM friendships WHERE user_id = ?1 "
                    "UNION SELECT other.user_id FROM members mine "
                    "JOIN members other ON other.server_id = mine.server_id "
                    "WHERE mine.user_id = ?1 AND other.user_id <> ?1");
    q.bind(1, user_id);
    std::vector<std::string> ids;
    while (q.executeStep()) ids.push_back(q.getColumn(0).getString());
    return ids;
}

bool is_online(db::Session& sql, const std::string& user_id) {
    db::Statement q(sql,
                    "SELECT 1 FROM presence p JOIN nodes n ON n.id = p.node_id "
                    "WHERE p.user_id = ? AND n.lease_until >= ? LIMIT 1");
    q.bind(1, user_id);
    q.bind(2, now_ms());
    return q.executeStep();
}

VisiblePresence visible_presence(const UserRecord& user, bool online) {
    // A chosen status of offline hides the user just like a disconnect. custom_status stays
    // visible either way.
    const bool shown_online = online && user.status != "offline";
    return VisiblePresence{shown_online ? user.status : "offline",
                           shown_online ? user.activity : "", user.custom_status};
}

void attach_presence(db::WriteTx& tx, const gateway::EventLog& events, const std::string& user_id,
                     const std::string& node_id, const std::string& connection_id) {
    auto& sql = tx.sql();
    // Read before the insert, so only the connection that takes the user from offline to online
    // announces.
    const bool was_online = is_online(sql, user_id);
    db::Statement insert(sql,
                         "INSERT INTO presence (connection_id, user_id, node_id) "
                         "VALUES (?, ?, ?) ON CONFLICT DO NOTHING");
    insert.bind(1, connection_id);
    insert.bind(2, user_id);
    insert.bind(3, node_id);
    insert.exec();
    if (was_online) return;
    // Users who chose offline are not announced, since others keep seeing them as offline.
    if (const auto user = find_user(sql, user_id); user && user->status != "offline") {
        announce(tx, events, *user, true);
    }
}

void detach_presence(db::WriteTx& tx, const gateway::EventLog& events,
                     const std::string& connection_id) {
    auto& sql = tx.sql();
    // The user is looked up before the delete because this row is the only link from the
    // connection to the user. An unknown connection is ignored.
    db::Statement q(sql, "SELECT user_id FROM presence WHERE connection_id = ?");
    q.bind(1, connection_id);
    if (!q.executeStep()) return;
    const std::string user_id = q.getColumn(0).getString();
    db::Statement remove(sql, "DELETE FROM presence WHERE connection_id = ?");
    remove.bind(1, connection_id);
    remove.exec();
    if (is_online(sql, user_id)) return;
    if (const auto user = find_user(sql, user_id); user && user->status != "offline") {
        announce(tx, events, *user, false);
    }
}

void change_presence(db::WriteTx& tx, const gateway::EventLog& events, const std::string& user_id,
                     const PresenceChange& change) {
    auto& sql = tx.sql();
    const auto before = find_user(sql, user_id);
    if (!before) return;
    UserRecord after = *before;
    if (change.status) after.status = *change.status;
    if (change.activity) after.activity = *change.activity;
    if (change.custom_status) after.custom_status = *change.custom_status;
    // Nothing is written when every requested field already holds its stored value.
    if (after.status == before->status && after.activity == before->activity &&
        after.custom_status == before->custom_status) {
        return;
    }
    db::Statement update(
        sql, "UPDATE users SET status = ?, activity = ?, custom_status = ? WHERE id = ?");
    update.bind(1, after.status);
    update.bind(2, after.activity);
    update.bind(3, after.custom_status);
    update.bind(4, user_id);
    update.exec();

    const bool online = is_online(sql, user_id);
    const auto seen_before = visible_presence(*before, online);
    const auto seen_after = visible_presence(after, online);
    // Storing and announcing are separate steps. If a user whose chosen status is offline changes
    // activity, the database is updated, but both visible presences are offline with no activity,
    // so no event is sent.
    if (seen_before.status != seen_after.status || seen_before.activity != seen_after.activity ||
        seen_before.custom_status != seen_after.custom_status) {
        announce(tx, events, after, online);
    }
}

}  // namespace zephro
