/*
 * Recognises direct-message room ids and splits them into their two user ids, refusing any id that
 * is not in the exact canonical form.
 */
#include "domain/rooms.h"

namespace zephro {

bool is_dm_room_id(std::string_view room_id) { return room_id.starts_with("dm_"); }

std::optional<DmRoom> parse_dm_room(std::string_view room_id) {
    if (!is_dm_room_id(room_id)) return std::nullopt;
    const auto rest = room_id.substr(3);
    const auto sep = rest.find('_');
    if (sep == std::string_view::npos) return std::nullopt;
    DmRoom room{std::string(rest.substr(0, sep)), std::string(rest.substr(sep + 1))};
    // The split is at the first '_', so the first id holds none: "dm_a_b" parses, while "dm_b_a"
    // and "dm_a_b_c" do not.
    if (room.first.empty() || room.second.empty() || room.second.find('_') != std::string::npos ||
        !(room.first < room.second)) {
        return std::nullopt;
    }
    return room;
}

}  // namespace zephro
