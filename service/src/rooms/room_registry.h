#pragma once

#include "common/json.h"
#include "http/http_server.h"
#include "rooms/room_eviction.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zephro::rooms {

struct Participant {
    std::shared_ptr<http::WsConnection> socket;
    std::string user_id;
    std::string name;
    std::string avatar;
    std::string avatar_frame;
    // Told when the socket is taken out of the room because its user lost access.
    std::function<void()> on_evicted;
};

// Room sockets joined to rooms on this process, and the relaying of voice signalling between
// them. A voice room announces who is in it; a text room (a channel's chat) only carries the
// chat its sockets send, so its members are never listed to each other. I/O thread only.
class RoomRegistry {
public:
    // Sends the newcomer "RoomUsers" (the others, for a voice room) and the others
    // "UserJoined" when the user was not in the room yet.
    void join(const std::string& room_id, const std::string& server_id, bool voice,
              Participant participant);
    // Sends "UserLeft" when the user has no other socket left in a voice room.
    void leave(const std::string& room_id, const http::WsConnection* socket);
    // Takes the sockets the eviction names out of their rooms, telling each, and announces
    // "UserLeft" for every user gone from a voice room.
    void evict(const RoomEviction& eviction);
    // Forwards a signalling frame from a socket in the room to the target user's sockets in
    // the same room; false when either is not there.
    bool relay(const std::string& room_id, const http::WsConnection* from,
               const std::string& target_user, const std::string& frame);

private:
    struct Room {
        std::string server_id;
        bool voice = false;
        std::vector<Participant> participants;

        bool has_user(const std::string& user_id) const;
        void broadcast(const std::string& frame, const std::string& except_user) const;
        // "UserLeft" to the others when a voice room has no socket of the user any more.
        void announce_if_gone(const std::string& user_id) const;
    };
    std::map<std::string, Room> rooms_;
};

}  // namespace zephro::rooms
