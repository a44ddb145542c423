#include "gateway/event_log.h"

#include "common/clock.h"

#include <SQLiteCpp/Statement.h>

#include <set>

namespace zephro::gateway {

void EventLog::publish(db::WriteTx& tx, const std::vector<std::string>& audience,
                       const Json& event, Retention retention) const {
    const std::set<std::string> users(audience.begin(), audience.end());
    if (users.empty()) return;
    auto& sql = tx.sql();
    SQLite::Statement body(sql, "INSERT INTO event_bodies (payload, created_at) VALUES (?, ?)");
    body.bind(1, to_text(event));
    body.bind(2, now_ms());
    body.exec();
    const std::int64_t body_id = sql.getLastInsertRowid();

    SQLite::Statement recipient(
        sql, "INSERT INTO event_recipients (body_id, user_id, ev_id) VALUES (?, ?, ?)");
    if (retention == Retention::live_only) {
        for (const auto& user : users) {
            recipient.bind(1, body_id);
            recipient.bind(2, user);
            recipient.bind(3);
            recipient.exec();
            recipient.reset();
        }
        tx.note_event_published();
        return;
    }

    SQLite::Statement head(sql,
                           "INSERT INTO event_heads (user_id, last_ev_id) VALUES (?, 1) "
                           "ON CONFLICT (user_id) DO UPDATE SET last_ev_id = last_ev_id + 1 "
                           "RETURNING last_ev_id, floor_ev_id");
    for (const auto& user : users) {
        head.bind(1, user);
        head.executeStep();
        const std::int64_t ev_id = head.getColumn(0).getInt64();
        const std::int64_t floor = head.getColumn(1).getInt64();
        head.reset();

        recipient.bind(1, body_id);
        recipient.bind(2, user);
        recipient.bind(3, ev_id);
        recipient.exec();
        recipient.reset();

        // Trim the user's log back to its limit once it has grown to twice that.
        if (ev_id - floor >= 2 * per_user_limit_) {
            const std::int64_t new_floor = ev_id - per_user_limit_;
            SQLite::Statement drop(sql,
                                   "DELETE FROM event_recipients WHERE user_id = ? AND "
                                   "ev_id <= ?");
            drop.bind(1, user);
            drop.bind(2, new_floor);
            drop.exec();
            SQLite::Statement raise(sql,
                                    "UPDATE event_heads SET floor_ev_id = ? WHERE user_id = ?");
            raise.bind(1, new_floor);
            raise.bind(2, user);
            raise.exec();
        }
    }
    tx.note_event_published();
}

EventLog::Replay EventLog::replay(SQLite::Database& sql, const std::string& user_id,
                                  std::int64_t after_ev_id, std::int64_t up_to_body) const {
    Replay result;
    std::int64_t last = 0;
    std::int64_t floor = 0;
    SQLite::Statement head(sql,
                           "SELECT last_ev_id, floor_ev_id FROM event_heads WHERE user_id = ?");
    head.bind(1, user_id);
    if (head.executeStep()) {
        last = head.getColumn(0).getInt64();
        floor = head.getColumn(1).getInt64();
    }
    // Numbers from before the last dropped event, or beyond any handed out (another
    // database), cannot be resumed from.
    if (after_ev_id < floor || after_ev_id > last) {
        result.too_old = true;
        return result;
    }
    SQLite::Statement q(sql,
                        "SELECT b.payload, r.ev_id FROM event_recipients r "
                        "JOIN event_bodies b ON b.id = r.body_id "
                        "WHERE r.user_id = ? AND r.ev_id > ? AND r.body_id <= ? ORDER BY r.ev_id");
    q.bind(1, user_id);
    q.bind(2, after_ev_id);
    q.bind(3, up_to_body);
    while (q.executeStep()) {
        result.frames.push_back(
            frame_with_ev_id(q.getColumn(0).getString(), q.getColumn(1).getInt64()));
    }
    return result;
}

std::vector<EventLog::Body> EventLog::read_after(SQLite::Database& sql, std::int64_t after_body,
                                                 std::int64_t max_bodies) {
    SQLite::Statement q(sql,
                        "SELECT b.id, b.payload, r.user_id, r.ev_id FROM event_bodies b "
                        "JOIN event_recipients r ON r.body_id = b.id "
                        "WHERE b.id > ? AND b.id <= ? ORDER BY b.id");
    q.bind(1, after_body);
    q.bind(2, after_body + max_bodies);
    std::vector<Body> bodies;
    while (q.executeStep()) {
        const std::int64_t id = q.getColumn(0).getInt64();
        if (bodies.empty() || bodies.back().id != id) {
            bodies.push_back(Body{id, q.getColumn(1).getString(), {}});
        }
        const auto ev_id = q.getColumn(3);
        bodies.back().recipients.push_back(
            Recipient{q.getColumn(2).getString(), ev_id.isNull() ? 0 : ev_id.getInt64()});
    }
    return bodies;
}

std::int64_t EventLog::latest_body_id(SQLite::Database& sql) {
    return sql.execAndGet("SELECT coalesce(max(id), 0) FROM event_bodies").getInt64();
}

void EventLog::prune(SQLite::Database& sql, std::int64_t older_than) {
    SQLite::Statement live(sql,
                           "DELETE FROM event_recipients WHERE ev_id IS NULL AND body_id IN "
                           "(SELECT id FROM event_bodies WHERE created_at < ?)");
    live.bind(1, older_than);
    live.exec();
    SQLite::Statement bodies(sql,
                             "DELETE FROM event_bodies WHERE created_at < ? AND NOT EXISTS "
                             "(SELECT 1 FROM event_recipients r WHERE r.body_id = event_bodies.id)");
    bodies.bind(1, older_than);
    bodies.exec();
}

std::string frame_with_ev_id(const std::string& payload, std::int64_t ev_id) {
    if (ev_id == 0 || payload.size() < 2) return payload;
    const bool empty_object = payload == "{}";
    return "{\"ev_id\":" + std::to_string(ev_id) + (empty_object ? "" : ",") + payload.substr(1);
}

}  // namespace zephro::gateway
