#pragma once

#include "common/json.h"
#include "db/connection.h"
#include "domain/records.h"
#include "gateway/event_log.h"

#include <optional>
#include <string>

namespace zephro {

// Who is in which voice channel, across every service process. Joins and leaves are
// announced to the members of the channel's server ("VoiceStateUpdate").

void join_voice(db::WriteTx& tx, const gateway::EventLog& events, const ChannelRecord& channel,
                const std::string& user_id, const std::string& node_id,
                const std::string& connection_id);

// Leaves only when the user's voice state still belongs to that connection (a newer join
// from another device is kept).
void leave_voice(db::WriteTx& tx, const gateway::EventLog& events, const std::string& user_id,
                 const std::string& connection_id);

// The user leaves voice when they are in a channel of that server.
void end_voice_in_server(db::WriteTx& tx, const gateway::EventLog& events,
                         const std::string& server_id, const std::string& user_id);

// Everyone in the channel leaves (the channel or its server is being deleted).
void end_voice_in_channel(db::WriteTx& tx, const gateway::EventLog& events,
                          const std::string& channel_id);

// Holds those already in a voice channel to its speak rank (after the rank was raised, or a
// member's rank lowered): whoever now ranks below it leaves the channel, both their voice state
// and, on every process, their room sockets. Only that user when `user_id` is given.
void end_voice_below_speak_rank(db::WriteTx& tx, const gateway::EventLog& events,
                                const ChannelRecord& channel,
                                const std::optional<std::string>& user_id = std::nullopt);

// The "GlobalVoiceState" frame for a user: everyone in a voice channel of the user's servers.
Json global_voice_state(db::Session& sql, const std::string& user_id);

}  // namespace zephro
