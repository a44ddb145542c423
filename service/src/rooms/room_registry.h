#pragma once

#include "http/http_server.h"
#include "rooms/room_eviction.h"
#include "rooms/room_seats.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zephro::rooms {

struct Participant {
    std::shared_ptr<http::WsConnection> socket;
    std::string user_id;
    // Room frames numbered up to this one were written before the socket joined: what they
    // announce is in the "RoomUsers" it was sent, so they are not delivered to it.
    std::int64_t seen_up_to = 0;
    // Told when the socket is taken out of the room because its user lost access.
    std::function<void()> on_evicted;
};

// Room sockets joined to rooms on this process. Signalling between two of them is relayed
// here, in memory; who is in a voice room is kept in the database (see room_seats.h), and
// the room frames announcing it reach these sockets through `deliver`. A text room (a
// channel's chat) only carries the chat its sockets send. I/O thread only.
class RoomRegistry {
public:
    void join(const std::string& room_id, const std::string& server_id, bool voice,
              Participant participant);
    void leave(const std::string& room_id, const http::WsConnection* socket);
    // Takes the sockets the eviction names out of their rooms, telling each.
    void evict(const RoomEviction& eviction);
    // Hands a room frame, numbered `event_id` in the stream, to the sockets it is for.
    void deliver(std::int64_t event_id, const RoomFrame& frame);

    enum class Relayed { delivered, target_elsewhere, sender_outside };
    // Forwards a signalling frame from a socket in the room to the target user's sockets in
    // the same room on this process.
    Relayed relay(const std::string& room_id, const http::WsConnection* from,
                  const std::string& target_user, const std::string& frame);

private:
    struct Room {
        std::string server_id;
        bool voice = false;
        std::vector<Participant> participants;
    };
    std::map<std::string, Room> rooms_;
};

}  // namespace zephro::rooms
