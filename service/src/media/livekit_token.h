#pragma once

#include "config/options.h"

#include <cstdint>
#include <string>

namespace zephro::media {

// One participant's admission to one LiveKit room.
struct RoomAdmission {
    std::string room;      // the voice channel id
    std::string identity;  // the user id
    std::string name;
    std::string avatar;
    std::string avatar_frame;
};

// Access tokens are checked only when a client connects; reconnects within a session use the
// media server's own refreshed token, so a short life is enough.
constexpr std::int64_t access_token_seconds = 10 * 60;

// A LiveKit access token: a JWT signed with HS256 by the API secret, issued by the API key,
// carrying the identity, the name, metadata {"avatar", "frame"} and a grant to join exactly
// that room, to publish the microphone and to listen.
std::string livekit_access_token(const MediaServerConfig& server, const RoomAdmission& admission,
                                 std::int64_t now_seconds);

// The avatar put into the token's metadata: inline images (data addresses) and very long
// addresses are left out, since the token travels in the media server's connect URL; clients
// already have the avatar from the room's user list.
std::string avatar_for_metadata(const std::string& avatar);

}  // namespace zephro::media
