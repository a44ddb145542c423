#pragma once

#include "common/json.h"
#include "db/connection.h"
#include "domain/records.h"
#include "gateway/event_log.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zephro {

// Friends and co-members of a user, without the user.
std::vector<std::string> presence_audience(db::Session& sql, const std::string& user_id);

// True while the user has a gateway connection on a live node.
bool is_online(db::Session& sql, const std::string& user_id);

// What others see: offline (and no activity) while disconnected or invisible.
struct VisiblePresence {
    std::string status;
    std::string activity;
    std::string custom_status;
};
VisiblePresence visible_presence(const UserRecord& user, bool online);

struct PresenceChange {
    std::optional<std::string> status;
    std::optional<std::string> activity;
    std::optional<std::string> custom_status;
};

// Gateway connections of a user: the first one announces the user online, the last one to
// go announces the user offline ("UserStatusChanged").
void attach_presence(db::WriteTx& tx, const gateway::EventLog& events, const std::string& user_id,
                     const std::string& node_id, const std::string& connection_id);
void detach_presence(db::WriteTx& tx, const gateway::EventLog& events,
                     const std::string& connection_id);

// SetStatus / SetActivity / SetCustomStatus: stores the change and announces it when what
// others see has changed.
void change_presence(db::WriteTx& tx, const gateway::EventLog& events, const std::string& user_id,
                     const PresenceChange& change);

}  // namespace zephro
