#pragma once

#include "common/json.h"
#include "db/connection.h"
#include "gateway/event_log.h"
#include "rooms/room_eviction.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zephro::rooms {

// A frame for the room sockets of one room on every node: to everyone in it but
// `except_user`, or only to the sockets of `target`. It travels on the event stream as a
// control event, so it is never replayed and is swept with the other live-only rows; each
// node hands it to the sockets it holds.
struct RoomFrame {
    std::string room_id;
    Json frame;
    std::optional<std::string> target = std::nullopt;  // one user's sockets, else everyone
    std::string except_user = {};

    Json to_json() const;
    // None when the text is not a room frame.
    static std::optional<RoomFrame> parse(const std::string& text);
};

// Voice-room membership across nodes: one seat per room socket, held by the node the socket
// is connected to. Joins and leaves are announced to the room's other sockets, wherever
// they are, as room frames written in the same transaction.

struct Seat {
    std::string socket_id;
    std::string room_id;
    std::string server_id;
    std::string user_id;
    std::string node_id;
};

// What the joiner learns: the other users in the room ("RoomUsers"), and the last event of
// the stream at the join, whose room frames the list already reflects.
struct SeatTaken {
    Json room_users;
    std::int64_t seen_up_to = 0;
};

// Seats the socket, announcing "UserJoined" when the user was not in the room yet.
SeatTaken take_seat(db::WriteTx& tx, const gateway::EventLog& events, const Seat& seat);

// Frees the socket's seat, if it has one, announcing "UserLeft" when the user has no other
// socket left in the room.
void free_seat(db::WriteTx& tx, const gateway::EventLog& events, const std::string& socket_id);

// Frees the seats an eviction names (see RoomEviction).
void free_evicted_seats(db::WriteTx& tx, const gateway::EventLog& events,
                        const RoomEviction& eviction);

// Frees every seat a node held (it stopped, or stopped renewing its lease).
void free_seats_of_node(db::WriteTx& tx, const gateway::EventLog& events,
                        const std::string& node_id);

// Sends a signalling frame to the target's sockets on other nodes when the sender's socket
// still has its seat and the target has one in the same room on a live node; otherwise
// there is nobody to send it to and nothing is written.
void relay_to_other_nodes(db::WriteTx& tx, const gateway::EventLog& events,
                          const std::string& sender_socket_id, const std::string& target_user,
                          const Json& frame);

}  // namespace zephro::rooms
