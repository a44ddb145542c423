/*
 * Turns an eviction to and from a JSON object typed "EvictFromRooms". `to_json` writes `room_id`,
 * `user_id` and `keep` only when they are set or non-empty. `parse` rejects text that is not such
 * an object or that lacks a `server_id`. It treats `voice_only` as true only when it is the
 * boolean true, and drops non-string entries of `keep`.
 */
#include "rooms/room_eviction.h"

namespace zephro::rooms {

namespace {

constexpr const char* eviction_type = "EvictFromRooms";

}  // namespace

Json RoomEviction::to_json() const {
    Json json{{"type", eviction_type}, {"server_id", server_id}, {"voice_only", voice_only}};
    if (room_id) json["room_id"] = *room_id;
    if (user_id) json["user_id"] = *user_id;
    if (!keep.empty()) json["keep"] = keep;
    return json;
}

std::optional<RoomEviction> RoomEviction::parse(const std::string& text) {
    // Exceptions are off, so malformed text yields a value that is not an object, and the check
    // below returns none.
    const Json json = Json::parse(text, nullptr, false);
    if (!json.is_object() || json.value("type", "") != eviction_type) return std::nullopt;
    const auto server_id = optional_text(json, "server_id");
    if (!server_id) return std::nullopt;
    const auto voice_only = json.find("voice_only");
    RoomEviction eviction{
        *server_id, optional_text(json, "room_id"), optional_text(json, "user_id"),
        voice_only != json.end() && voice_only->is_boolean() && voice_only->get<bool>()};
    const auto keep = json.find("keep");
    if (keep != json.end() && keep->is_array()) {
        for (const auto& user : *keep) {
            if (user.is_string()) eviction.keep.push_back(user.get<std::string>());
        }
    }
    return eviction;
}

}  // namespace zephro::rooms
