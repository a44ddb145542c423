#pragma once

#include "db/connection.h"
#include "domain/records.h"
#include "gateway/event_log.h"
#include "rooms/room_eviction.h"

#include <optional>
#include <string>
#include <vector>

namespace zephro {

// "ServersChanged" to the given users, naming the server when it still exists for them.
void announce_servers_changed(db::WriteTx& tx, const gateway::EventLog& events,
                              const std::vector<std::string>& audience,
                              const std::optional<std::string>& server_id);

void add_member(db::Session& sql, const std::string& server_id, const std::string& user_id,
                const char* role);

// Ends a membership (leaving, kicked, banned): the user leaves voice on the server, loses the
// custom roles held there and is taken out of the server's rooms.
void remove_member(db::WriteTx& tx, const gateway::EventLog& events, const std::string& server_id,
                   const std::string& user_id);

// Has every service process take the named sockets out of their rooms; those who leave a
// voice room that way are announced to the others in it.
void evict_from_rooms(db::WriteTx& tx, const gateway::EventLog& events,
                      const rooms::RoomEviction& eviction);

constexpr std::size_t max_channels_per_server = 200;

// Appends a channel to the server's list; 400 when the server already has the most it may.
ChannelRecord create_channel(db::Session& sql, const std::string& server_id,
                             const std::string& name, const std::string& type);

// Removes a channel with its messages (their reactions and pins go with them); whoever is in
// it leaves first.
void delete_channel(db::WriteTx& tx, const gateway::EventLog& events,
                    const std::string& channel_id);

}  // namespace zephro
