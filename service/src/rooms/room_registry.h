#pragma once

#include "common/json.h"
#include "http/http_server.h"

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
};

// Room sockets joined to rooms on this process, and the relaying of voice signalling between
// them. A voice room announces who is in it; a text room (a channel's chat) only carries the
// chat its sockets send, so its members are never listed to each other. I/O thread only.
class RoomRegistry {
public:
    // Sends the newcomer "RoomUsers" (the others, for a voice room) and the others
    // "UserJoined" when the user was not in the room yet.
    void join(const std::string& room_id, bool voice, Participant participant);
    // Sends "UserLeft" when the user has no other socket left in a voice room.
    void leave(const std::string& room_id, const http::WsConnection* socket);
    // Forwards a signalling frame to the target user's sockets in the same room; false when
    // the target is not there.
    bool relay(const std::string& room_id, const http::WsConnection* from,
               const std::string& target_user, const std::string& frame);

private:
    struct Room {
        bool voice = false;
        std::vector<Participant> participants;

        bool has_user(const std::string& user_id) const;
        void broadcast(const std::string& frame, const std::string& except_user) const;
    };
    std::map<std::string, Room> rooms_;
};

}  // namespace zephro::rooms
