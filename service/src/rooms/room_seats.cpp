/*
 * Keeps who sits in which voice room in the `room_seats` table, one row per socket. Each function
 * works inside the caller's write transaction. Seat changes are announced as RoomFrame objects
 * published through the event log's control stream, and `RoomFrame::parse` reads them back when
 * they arrive. `take_seat` reads the room's other users, inserts the seat, announces a newcomer,
 * and then records the latest event id so the joiner skips frames already reflected in that list.
 * The free functions delete seats one socket at a time, and they announce UserLeft only when a
 * user's last seat in a room goes.
 */
#include "rooms/room_seats.h"

#include "common/clock.h"
#include "db/statement.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zephro::rooms {

namespace {

constexpr const char* room_frame_type = "RoomFrame";

// The frame carries no target, and the announced user is excluded so its own sockets do not
// receive its join or leave.
void announce(db::WriteTx& tx, const gateway::EventLog& events, const std::string& room_id,
              const std::string& user_id, Json frame) {
    events.publish_control(tx,
                           RoomFrame{room_id, std::move(frame), std::nullopt, user_id}.to_json());
}

Json user_joined(db::Session& sql, const std::string& user_id) {
    db::Statement q(sql, "SELECT nickname, avatar, avatar_frame FROM users WHERE id = ?");
    q.bind(1, user_id);
    Json frame{{"type", "UserJoined"}, {"user_id", user_id}};
    // For a user id with no `users` row, the frame carries only the type and the id.
    if (q.executeStep()) {
        frame["name"] = q.getColumn(0).getString();
        frame["avatar"] = q.getColumn(1).getString();
        frame["avatar_frame"] = q.getColumn(2).getString();
    }
    return frame;
}

// Counts a seat from any socket on any node, whether or not that node's lease is still live.
bool has_seat(db::Session& sql, const std::string& room_id, const std::string& user_id) {
    db::Statement q(sql, "SELECT 1 FROM room_seats WHERE room_id = ? AND user_id = ? LIMIT 1");
    q.bind(1, room_id);
    q.bind(2, user_id);
    return q.executeStep();
}

// The users seated in the room on live nodes, but one, in the order they came in.
Json others_in_room(db::Session& sql, const std::string& room_id, const std::string& user_id) {
    // Only seats on nodes whose lease has not expired count. Grouping lists a user with several
    // sockets once, ordered by their earliest seat and then by id.
    db::Statement q(sql,
                    "SELECT u.id, u.nickname, u.avatar, u.avatar_frame FROM room_seats s "
                    "JOIN users u ON u.id = s.user_id "
                    "JOIN nodes n ON n.id = s.node_id AND n.lease_until >= ? "
                    "WHERE s.room_id = ? AND s.user_id <> ? "
                    "GROUP BY u.id, u.nickname, u.avatar, u.avatar_frame "
                    "ORDER BY min(s.joined_at), u.id");
    q.bind(1, now_ms());
    q.bind(2, room_id);
    q.bind(3, user_id);
    Json users = Json::array();
    while (q.executeStep()) {
        users.push_back(Json{{"id", q.getColumn(0).getString()},
                             {"name", q.getColumn(1).getString()},
                             {"avatar", q.getColumn(2).getString()},
                             {"avatar_frame", q.getColumn(3).getString()}});
    }
    return users;
}

// Column 0 must be the socket id and column 1 the user id.
std::vector<std::pair<std::string, std::string>> seats_with_users(db::Statement& q) {
    std::vector<std::pair<std::string, std::string>> seats;  // socket, user
    while (q.executeStep()) {
        seats.emplace_back(q.getColumn(0).getString(), q.getColumn(1).getString());
    }
    return seats;
}

}  // namespace

Json RoomFrame::to_json() const {
    Json json{{"type", room_frame_type}, {"room_id", room_id}, {"frame", frame}};
    if (target) json["target"] = *target;
    // An empty `except_user` is omitted, and `parse` turns a missing one back into "".
    if (!except_user.empty()) json["except_user"] = except_user;
    return json;
}

std::optional<RoomFrame> RoomFrame::parse(const std::string& text) {
    Json json = Json::parse(text, nullptr, false);
    if (!json.is_object() || json.value("type", "") != room_frame_type) return std::nullopt;
    const auto room_id = optional_text(json, "room_id");
    const auto frame = json.find("frame");
    // A frame that is missing or is not an object makes the whole text unreadable as a RoomFrame.
    if (!room_id || frame == json.end() || !frame->is_object()) return std::nullopt;
    return RoomFrame{*room_id, std::move(*frame), optional_text(json, "target"),
                     optional_text(json, "except_user").value_or("")};
}

SeatTaken take_seat(db::WriteTx& tx, const gateway::EventLog& events, const Seat& seat) {
    auto& sql = tx.sql();
    SeatTaken taken{others_in_room(sql, seat.room_id, seat.user_id)};
    // This is checked before the insert, so a user opening a second socket in the same room gets a
    // new row but no UserJoined.
    const bool newcomer = !has_seat(sql, seat.room_id, seat.user_id);
    db::Statement insert(sql,
                         "INSERT INTO room_seats (socket_id, room_id, server_id, user_id, "
                         "node_id, joined_at) VALUES (?, ?, ?, ?, ?, ?)");
    insert.bind(1, seat.socket_id);
    insert.bind(2, seat.room_id);
    insert.bind(3, seat.server_id);
    insert.bind(4, seat.user_id);
    insert.bind(5, seat.node_id);
    insert.bind(6, now_ms());
    // No error handling here, so a failing insert is left to `db::Statement` and the caller's
    // transaction.
    insert.exec();
    if (newcomer) announce(tx, events, seat.room_id, seat.user_id, user_joined(sql, seat.user_id));
    // Writers are serialised, so nothing numbered below this is still to be committed.
    taken.seen_up_to = gateway::EventLog::latest_event_id(sql);
    return taken;
}

void free_seat(db::WriteTx& tx, const gateway::EventLog& events, const std::string& socket_id) {
    auto& sql = tx.sql();
    db::Statement q(sql, "SELECT room_id, user_id FROM room_seats WHERE socket_id = ?");
    q.bind(1, socket_id);
    // An unknown socket id frees nothing and publishes nothing.
    if (!q.executeStep()) return;
    const std::string room_id = q.getColumn(0).getString();
    const std::string user_id = q.getColumn(1).getString();
    db::Statement remove(sql, "DELETE FROM room_seats WHERE socket_id = ?");
    remove.bind(1, socket_id);
    remove.exec();
    // If a user has two sockets in the room, closing one announces nothing and closing the last
    // announces UserLeft.
    if (!has_seat(sql, room_id, user_id)) {
        announce(tx, events, room_id, user_id, Json{{"type", "UserLeft"}, {"user_id", user_id}});
    }
}

void free_evicted_seats(db::WriteTx& tx, const gateway::EventLog& events,
                        const RoomEviction& eviction) {
    // Only voice rooms have seats, so a voice-only eviction names them all.
    const std::string query = std::string(
                                  "SELECT socket_id, user_id FROM room_seats "
                                  "WHERE server_id = ?") +
                              (eviction.room_id ? " AND room_id = ?" : "") +
                              (eviction.user_id ? " AND user_id = ?" : "");
    // The placeholders appear in the same order as the binds below, so `index` runs from 1 up to
    // at most 3.
    db::Statement q(tx.sql(), query);
    int index = 1;
    q.bind(index++, eviction.server_id);
    if (eviction.room_id) q.bind(index++, *eviction.room_id);
    if (eviction.user_id) q.bind(index++, *eviction.user_id);
    // All matching rows are read into a vector first, so the select has finished before
    // `free_seat` deletes from the same table.
    for (const auto& [socket_id, user_id] : seats_with_users(q)) {
        const auto& keep = eviction.keep;
        // Users named in `keep` keep their seats even when the server, room and user filters match
        // them.
        if (std::find(keep.begin(), keep.end(), user_id) == keep.end()) {
            free_seat(tx, events, socket_id);
        }
    }
}

void free_seats_of_node(db::WriteTx& tx, const gateway::EventLog& events,
                        const std::string& node_id) {
    db::Statement q(tx.sql(), "SELECT socket_id, user_id FROM room_seats WHERE node_id = ?");
    q.bind(1, node_id);
    // Freeing seat by seat lets `free_seat` decide UserLeft per user. A user who still has a seat
    // elsewhere in the room gets none.
    for (const auto& [socket_id, user_id] : seats_with_users(q)) free_seat(tx, events, socket_id);
}

void relay_to_other_nodes(db::WriteTx& tx, const gateway::EventLog& events,
                          const std::string& sender_socket_id, const std::string& target_user,
                          const Json& frame) {
    // Looks for a room where the sender's socket sits and the target sits on a different node with
    // a live lease. LIMIT 1 means at most one frame is published per call.
    db::Statement q(tx.sql(),
                    "SELECT s.room_id FROM room_seats s "
                    "JOIN room_seats t ON t.room_id = s.room_id AND t.node_id <> s.node_id "
                    "JOIN nodes n ON n.id = t.node_id AND n.lease_until >= ? "
                    "WHERE s.socket_id = ? AND t.user_id = ? LIMIT 1");
    q.bind(1, now_ms());
    q.bind(2, sender_socket_id);
    q.bind(3, target_user);
    // Without such a seat nothing is published, and delivery on this process is left to
    // `RoomRegistry::relay`.
    if (!q.executeStep()) return;
    // The target field makes `deliver` on the receiving nodes hand the frame only to that user's
    // sockets in the room.
    events.publish_control(tx, RoomFrame{q.getColumn(0).getString(), frame, target_user}.to_json());
}

}  // namespace zephro::rooms
