#pragma once

#include "db/statement.h"
#include "domain/records.h"
#include "domain/rooms.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zephro {

// The member's rank on a server; none when the user is not a member.
std::optional<std::string> member_role(db::Session& sql, const std::string& server_id,
                                       const std::string& user_id);

// What the service keeps about one member beyond the rank.
struct Membership {
    std::string role;
    std::int64_t timeout_until = 0;  // the end of a time-out; may lie in the past
};
std::optional<Membership> find_membership(db::Session& sql, const std::string& server_id,
                                          const std::string& user_id);

bool are_friends(db::Session& sql, const std::string& a, const std::string& b);

std::vector<std::string> server_member_ids(db::Session& sql, const std::string& server_id);

// A server the user belongs to, with the user's rank. Throws 404 for an unknown server and
// 403 for a non-member.
struct ServerAccess {
    ServerRecord server;
    std::string role;
};
ServerAccess require_member(db::Session& sql, const std::string& server_id,
                            const std::string& user_id);
// As require_member, and 403 unless the rank is at least `required`.
ServerAccess require_rank(db::Session& sql, const std::string& server_id,
                          const std::string& user_id, const char* required);

// A place where messages live, as seen by one user who may read it: a channel of a server
// the user belongs to, or a direct-message room the user is one of the two of.
struct RoomAccess {
    std::string room_id;
    std::optional<ChannelRecord> channel;  // set for a channel
    std::string role;                      // the user's rank on the channel's server
    std::int64_t timeout_until = 0;        // the end of the user's time-out on that server
    std::optional<DmRoom> dm;              // set for a direct-message room

    // Who hears about what happens in the room.
    std::vector<std::string> audience(db::Session& sql) const;
};
// Throws 404 for an unknown channel or malformed room id, 403 without access.
RoomAccess require_room_access(db::Session& sql, const std::string& room_id,
                               const std::string& user_id);

}  // namespace zephro
