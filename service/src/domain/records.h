#pragma once

#include "common/json.h"
#include "db/statement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zephro {

struct UserRecord {
    std::string id;
    std::string nickname;
    std::string avatar;
    std::string avatar_frame;
    std::string banner;
    std::string custom_status;
    std::string status;  // the chosen status: "online", "dnd" or "offline"
    std::string activity;
    std::int64_t created_at = 0;
};

struct ChannelRecord {
    std::string id;
    std::string server_id;
    std::string name;
    std::string type;  // "text" or "voice"
    std::string write_role;
    std::string speak_role;
    std::int64_t slowmode = 0;
};

struct ServerRecord {
    std::string id;
    std::string name;
    std::string icon;
    std::string banner;
    std::string owner_id;
};

std::optional<UserRecord> find_user(db::Session& sql, const std::string& id);
std::optional<ChannelRecord> find_channel(db::Session& sql, const std::string& id);
std::optional<ServerRecord> find_server(db::Session& sql, const std::string& id);
std::vector<ChannelRecord> server_channels(db::Session& sql, const std::string& server_id);

// Wire shapes read by the client.
Json user_json(const UserRecord& user);  // id, nickname, avatar, avatarFrame, banner, customStatus
Json friend_json(const UserRecord& user);  // id, nickname, avatar, avatarFrame
Json channel_json(const ChannelRecord& channel);
// id, name, icon, banner, ownerId, channels; and myRole when a rank is given.
Json server_json(db::Session& sql, const ServerRecord& server,
                 const std::optional<std::string>& my_role);

}  // namespace zephro
