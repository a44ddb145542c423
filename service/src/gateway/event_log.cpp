/*
 * Writes events to, and reads them from, the shared events table that all service processes tail.
 * publish and publish_control both go through write_row. write_row stores the audience as one
 * comma-framed string, marks the row replayable or control, and now and then trims old rows.
 * read_after feeds the tailer in id order, replay serves a reconnecting user's missed replayable
 * events, and drop_live_events clears the unnumbered rows. frame_with_ev_id adds the number to a
 * payload only for replayable events.
 */
#include "gateway/event_log.h"

#include "common/clock.h"
#include "db/statement.h"

#include <algorithm>
#include <set>

namespace zephro::gateway {

namespace {

// Parses the stored ",a,b," form back into ids: starting past the leading comma, each id runs to
// the next comma, giving a and b. The control form "," gives none.
std::vector<std::string> split_audience(const std::string& audience) {
    std::vector<std::string> users;
    std::size_t start = 1;
    while (start < audience.size()) {
        const auto end = audience.find(',', start);
        if (end == std::string::npos) break;
        users.push_back(audience.substr(start, end - start));
        start = end + 1;
    }
    return users;
}

}  // namespace

void EventLog::publish(db::WriteTx& tx, const std::vector<std::string>& audience, const Json& event,
                       Retention retention) const {
    // The set drops duplicate ids and sorts them; an audience that is empty after that writes no
    // row at all.
    const std::set<std::string> users(audience.begin(), audience.end());
    if (users.empty()) return;
    std::string listed = ",";
    for (const auto& user : users) listed += user + ",";
    write_row(tx, listed, retention == Retention::resync, false, event);
}

void EventLog::publish_control(db::WriteTx& tx, const Json& instruction) const {
    // A lone comma matches no user in replay's LIKE pattern and splits to an empty audience.
    write_row(tx, ",", false, true, instruction);
}

void EventLog::write_row(db::WriteTx& tx, const std::string& audience, bool replayable,
                         bool control, const Json& payload) const {
    auto& sql = tx.sql();
    db::Statement insert(sql,
                         "INSERT INTO events (audience, replayable, control, payload, "
                         "created_at) VALUES (?, ?, ?, ?, ?) RETURNING id");
    insert.bind(1, audience);
    insert.bind(2, replayable ? 1 : 0);
    insert.bind(3, control ? 1 : 0);
    insert.bind(4, to_text(payload));
    insert.bind(5, now_ms());
    insert.executeStep();
    // Keeps the newest `capacity` replayable events (and what came after the oldest of them).
    // The search costs about `capacity` index steps, so it runs once per thousandth of it.
    const std::int64_t id = insert.getColumn(0).getInt64();
    // With a capacity of 100000 the trim runs on ids divisible by 100, and only when this row is
    // replayable. The offset of capacity - 1 finds the capacity-th newest replayable id, and every
    // row below it, live or not, is deleted.
    if (replayable && id % std::max<std::int64_t>(1, capacity_ / 1000) == 0) {
        db::Statement trim(sql,
                           "DELETE FROM events WHERE id < (SELECT id FROM events "
                           "WHERE replayable = 1 ORDER BY id DESC LIMIT 1 OFFSET ?)");
        trim.bind(1, capacity_ - 1);
        trim.exec();
    }
    tx.note_event_published();
}

void EventLog::drop_live_events(db::WriteTx& tx, std::int64_t older_than_ms) {
    db::Statement drop(tx.sql(), "DELETE FROM events WHERE replayable = 0 AND created_at < ?");
    drop.bind(1, older_than_ms);
    drop.exec();
}

EventLog::Replay EventLog::replay(db::Session& sql, const std::string& user_id,
                                  std::int64_t after_ev_id, std::int64_t up_to_event) {
    Replay result;
    db::Statement bounds(sql,
                         "SELECT (SELECT coalesce(min(id), 0) FROM events WHERE replayable = 1), "
                         "(SELECT coalesce(max(id), 0) FROM events)");
    bounds.executeStep();
    const std::int64_t oldest = bounds.getColumn(0).getInt64();
    const std::int64_t newest = bounds.getColumn(1).getInt64();
    // Events after the given number were dropped already, or the number was never handed
    // out (the client knew another database). The newest event is never dropped while it
    // can be a client's last number: only replayable events have one, and the newest of
    // those are kept.
    if ((oldest > 0 && after_ev_id < oldest - 1) || after_ev_id > newest) {
        result.too_old = true;
        return result;
    }
    db::Statement q(sql,
                    "SELECT id, payload FROM events WHERE id > ? AND id <= ? AND "
                    "replayable = 1 AND audience LIKE ? ORDER BY id");
    q.bind(1, after_ev_id);
    q.bind(2, up_to_event);
    // User ids are lower-case hex: nothing in them is a LIKE wildcard or depends on case.
    q.bind(3, "%," + user_id + ",%");
    while (q.executeStep()) {
        result.frames.push_back(
            frame_with_ev_id(q.getColumn(1).getString(), q.getColumn(0).getInt64()));
    }
    return result;
}

std::vector<EventLog::Event> EventLog::read_after(db::Session& sql, std::int64_t after_event,
                                                  std::int64_t max_events) {
    db::Statement q(sql,
                    "SELECT id, replayable, payload, audience, control FROM events "
                    "WHERE id > ? ORDER BY id LIMIT ?");
    q.bind(1, after_event);
    q.bind(2, max_events);
    std::vector<Event> events;
    while (q.executeStep()) {
        const std::int64_t id = q.getColumn(0).getInt64();
        const bool replayable = q.getColumn(1).getInt() != 0;
        events.push_back(
            Event{id, frame_with_ev_id(q.getColumn(2).getString(), replayable ? id : 0),
                  split_audience(q.getColumn(3).getString()), q.getColumn(4).getInt() != 0});
    }
    return events;
}

std::int64_t EventLog::latest_event_id(db::Session& sql) {
    db::Statement q(sql, "SELECT coalesce(max(id), 0) FROM events");
    q.executeStep();
    return q.getColumn(0).getInt64();
}

std::string frame_with_ev_id(const std::string& payload, std::int64_t ev_id) {
    // Example: "{}" with ev_id 7 becomes {"ev_id":7}, and {"a":1} becomes {"ev_id":7,"a":1}; the
    // first character of the payload is replaced by the new prefix.
    if (ev_id == 0 || payload.size() < 2) return payload;
    const bool empty_object = payload == "{}";
    return "{\"ev_id\":" + std::to_string(ev_id) + (empty_object ? "" : ",") + payload.substr(1);
}

}  // namespace zephro::gateway
