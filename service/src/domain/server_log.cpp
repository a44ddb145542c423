/*
 * Keeps a bounded log of management actions for each server. append_log stores an entry under the
 * actor's shown name, then trims that server's rows to max_log_entries. server_log_json reads the
 * entries back, newest first, as JSON. Both ordering and trimming go by the seq column, so the two
 * functions agree on which entries are the newest.
 */
#include "domain/server_log.h"

#include "common/clock.h"
#include "common/ids.h"
#include "db/statement.h"

namespace zephro {

void append_log(db::Session& sql, const std::string& server_id, const std::string& actor_id,
                const LogEntry& entry) {
    db::Statement insert(sql,
                         "INSERT INTO server_log (id, server_id, actor_name, action, "
                         "target_name, detail, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, new_id());
    insert.bind(2, server_id);
    // The actor's name is looked up now and stored as text, so a later nickname change leaves old
    // entries as they were; an unknown user gives an empty name.
    insert.bind(3, shown_name(sql, server_id, actor_id));
    insert.bind(4, entry.action);
    insert.bind(5, entry.target_name);
    insert.bind(6, entry.detail);
    insert.bind(7, now_ms());
    insert.exec();
    // With max_log_entries at 500, this deletes every row at or below the 501st newest seq. With
    // 501 entries only the oldest goes; with 500 or fewer the subquery is empty and nothing is
    // deleted.
    db::Statement trim(sql,
                       "DELETE FROM server_log WHERE server_id = ?1 AND seq <= ("
                       "SELECT seq FROM server_log WHERE server_id = ?1 "
                       "ORDER BY seq DESC LIMIT 1 OFFSET ?2)");
    trim.bind(1, server_id);
    trim.bind(2, static_cast<std::int64_t>(max_log_entries));
    trim.exec();
}

Json server_log_json(db::Session& sql, const std::string& server_id) {
    db::Statement q(sql,
                    "SELECT id, actor_name, action, target_name, detail, created_at "
                    "FROM server_log WHERE server_id = ? ORDER BY seq DESC LIMIT ?");
    q.bind(1, server_id);
    q.bind(2, static_cast<std::int64_t>(max_log_entries));
    Json entries = Json::array();
    while (q.executeStep()) {
        Json entry{{"id", q.getColumn(0).getString()},
                   {"actor_name", q.getColumn(1).getString()},
                   {"action", q.getColumn(2).getString()},
                   {"created_at", q.getColumn(5).getInt64()}};
        // The client shows the target and the detail only when present.
        if (const auto target = q.getColumn(3).getString(); !target.empty()) {
            entry["target_name"] = target;
        }
        if (const auto detail = q.getColumn(4).getString(); !detail.empty()) {
            entry["detail"] = detail;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string shown_name(db::Session& sql, const std::string& server_id, const std::string& user_id) {
    // nullif turns a blank server nick into NULL so coalesce falls back to the account nickname;
    // the left join also gives non-members their account nickname.
    db::Statement q(sql,
                    "SELECT coalesce(nullif(m.nick, ''), u.nickname) FROM users u "
                    "LEFT JOIN members m ON m.user_id = u.id AND m.server_id = ? "
                    "WHERE u.id = ?");
    q.bind(1, server_id);
    q.bind(2, user_id);
    return q.executeStep() ? q.getColumn(0).getString() : std::string();
}

}  // namespace zephro
