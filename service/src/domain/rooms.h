#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zephro {

// A direct-message room: "dm_" followed by the two user ids in ascending text order,
// joined with "_".
struct DmRoom {
    std::string first;
    std::string second;

    bool includes(std::string_view user_id) const { return first == user_id || second == user_id; }
    const std::string& other(std::string_view user_id) const {
        return first == user_id ? second : first;
    }
};

bool is_dm_room_id(std::string_view room_id);

// None unless the id has exactly that form (two different, ordered, non-empty ids).
std::optional<DmRoom> parse_dm_room(std::string_view room_id);

}  // namespace zephro
