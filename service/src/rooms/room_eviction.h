#pragma once

#include "common/json.h"

#include <optional>
#include <string>
#include <vector>

namespace zephro::rooms {

// Who must leave which rooms of a server because they lost access: a user kicked, banned or
// timed out (voice rooms only), everyone in a deleted channel, or everyone in a voice channel
// but those still ranked to speak there. Every service process applies it to the room sockets
// it holds.
struct RoomEviction {
    std::string server_id;
    std::optional<std::string> room_id;  // one room of the server, else all of them
    std::optional<std::string> user_id;  // one user, else everyone
    bool voice_only = false;
    std::vector<std::string> keep = {};  // users who stay whatever else the eviction names

    Json to_json() const;
    // None when the text is not an eviction.
    static std::optional<RoomEviction> parse(const std::string& text);
};

}  // namespace zephro::rooms
