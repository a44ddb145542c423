/*
 * Loads users, channels and servers by id and shapes them into the JSON the client reads. Each
 * record type has a column list and a reader that decodes rows by index, so the two must stay in
 * the same order. server_json builds a server object together with its channels through one
 * further query.
 */
#include "domain/records.h"
#include "db/statement.h"

namespace zephro {

namespace {

// read_user decodes these nine columns by position, so their order must match the field order of
// UserRecord.
constexpr const char* user_columns =
    "id, nickname, avatar, avatar_frame, banner, custom_status, status, activity, created_at";
// Shared by find_channel and server_channels, so both decode their rows with read_channel.
constexpr const char* channel_columns =
    "id, server_id, name, type, write_role, speak_role, slowmode";

UserRecord read_user(db::Statement& q) {
    return UserRecord{
        q.getColumn(0).getString(), q.getColumn(1).getString(), q.getColumn(2).getString(),
        q.getColumn(3).getString(), q.getColumn(4).getString(), q.getColumn(5).getString(),
        q.getColumn(6).getString(), q.getColumn(7).getString(), q.getColumn(8).getInt64()};
}

ChannelRecord read_channel(db::Statement& q) {
    return ChannelRecord{q.getColumn(0).getString(), q.getColumn(1).getString(),
                         q.getColumn(2).getString(), q.getColumn(3).getString(),
                         q.getColumn(4).getString(), q.getColumn(5).getString(),
                         q.getColumn(6).getInt64()};
}

}  // namespace

std::optional<UserRecord> find_user(db::Session& sql, const std::string& id) {
    db::Statement q(sql, std::string("SELECT ") + user_columns + " FROM users WHERE id = ?");
    q.bind(1, id);
    // No matching row gives nullopt rather than an error; callers decide how to refuse.
    if (!q.executeStep()) return std::nullopt;
    return read_user(q);
}

std::optional<ChannelRecord> find_channel(db::Session& sql, const std::string& id) {
    db::Statement q(sql, std::string("SELECT ") + channel_columns + " FROM channels WHERE id = ?");
    q.bind(1, id);
    if (!q.executeStep()) return std::nullopt;
    return read_channel(q);
}

std::optional<ServerRecord> find_server(db::Session& sql, const std::string& id) {
    db::Statement q(sql, "SELECT id, name, icon, banner, owner_id FROM servers WHERE id = ?");
    q.bind(1, id);
    if (!q.executeStep()) return std::nullopt;
    return ServerRecord{q.getColumn(0).getString(), q.getColumn(1).getString(),
                        q.getColumn(2).getString(), q.getColumn(3).getString(),
                        q.getColumn(4).getString()};
}

std::vector<ChannelRecord> server_channels(db::Session& sql, const std::string& server_id) {
    db::Statement q(sql, std::string("SELECT ") + channel_columns +
                             " FROM channels WHERE server_id = ? ORDER BY position");
    q.bind(1, server_id);
    std::vector<ChannelRecord> channels;
    while (q.executeStep()) channels.push_back(read_channel(q));
    return channels;
}

Json user_json(const UserRecord& user) {
    // This profile shape leaves out status, activity and created_at.
    return Json{{"id", user.id},         {"nickname", user.nickname},
                {"avatar", user.avatar}, {"avatarFrame", user.avatar_frame},
                {"banner", user.banner}, {"customStatus", user.custom_status}};
}

Json friend_json(const UserRecord& user) {
    // Friends get a smaller shape, without banner or custom status.
    return Json{{"id", user.id},
                {"nickname", user.nickname},
                {"avatar", user.avatar},
                {"avatarFrame", user.avatar_frame}};
}

Json channel_json(const ChannelRecord& channel) {
    return Json{{"id", channel.id},
                {"name", channel.name},
                {"type", channel.type},
                {"write_role", channel.write_role},
                {"speak_role", channel.speak_role},
                {"slowmode", channel.slowmode}};
}

Json server_json(db::Session& sql, const ServerRecord& server,
                 const std::optional<std::string>& my_role) {
    // Each call runs one extra query for the server's channels.
    Json channels = Json::array();
    for (const auto& channel : server_channels(sql, server.id)) {
        channels.push_back(channel_json(channel));
    }
    Json json{{"id", server.id},
              {"name", server.name},
              {"icon", server.icon},
              {"banner", server.banner},
              {"ownerId", server.owner_id}};
    // myRole appears only when a rank is passed, so callers who are not members get the object
    // without it.
    if (my_role) json["myRole"] = *my_role;
    json["channels"] = std::move(channels);
    return json;
}

}  // namespace zephro
