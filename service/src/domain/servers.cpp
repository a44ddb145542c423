/*
 * Membership and channel steps that run inside a caller's write transaction. Removing a member or
 * deleting a channel first ends voice there through the voice functions, then deletes rows, then
 * publishes a control instruction so every process drops the affected room sockets and frees their
 * seats. Creating a channel reads the count and the highest position in one query before
 * inserting. Changes are announced through the event log in the same transaction as the rows they
 * describe.
 */
#include "domain/servers.h"

#include "common/api_error.h"
#include "common/clock.h"
#include "common/ids.h"
#include "common/json.h"
#include "db/statement.h"
#include "domain/voice.h"
#include "rooms/room_seats.h"

namespace zephro {

void announce_servers_changed(db::WriteTx& tx, const gateway::EventLog& events,
                              const std::vector<std::string>& audience,
                              const std::optional<std::string>& server_id) {
    Json event{{"type", "ServersChanged"}};
    // Without a server id the event carries only its type.
    if (server_id) event["server_id"] = *server_id;
    events.publish(tx, audience, event);
}

void add_member(db::Session& sql, const std::string& server_id, const std::string& user_id,
                const char* role) {
    db::Statement insert(sql,
                         "INSERT INTO members (server_id, user_id, role, joined_at) "
                         "VALUES (?, ?, ?, ?)");
    insert.bind(1, server_id);
    insert.bind(2, user_id);
    insert.bind(3, role);
    insert.bind(4, now_ms());
    insert.exec();
}

void remove_member(db::WriteTx& tx, const gateway::EventLog& events, const std::string& server_id,
                   const std::string& user_id) {
    // Voice ends before the membership row is deleted; end_voice_in_server finds the state through
    // the server's channels and announces the leave to that server.
    end_voice_in_server(tx, events, server_id, user_id);
    db::Statement remove(tx.sql(), "DELETE FROM members WHERE server_id = ? AND user_id = ?");
    remove.bind(1, server_id);
    remove.bind(2, user_id);
    remove.exec();
    evict_from_rooms(tx, events, rooms::RoomEviction{server_id, std::nullopt, user_id});
}

void evict_from_rooms(db::WriteTx& tx, const gateway::EventLog& events,
                      const rooms::RoomEviction& eviction) {
    events.publish_control(tx, eviction.to_json());
    rooms::free_evicted_seats(tx, events, eviction);
}

ChannelRecord create_channel(db::Session& sql, const std::string& server_id,
                             const std::string& name, const std::string& type) {
    db::Statement count(sql,
                        "SELECT count(*), coalesce(max(position), 0) FROM channels "
                        "WHERE server_id = ?");
    count.bind(1, server_id);
    count.executeStep();
    // A server that already has 200 channels gets a 400 here, before any row is written.
    if (static_cast<std::size_t>(count.getColumn(0).getInt64()) >= max_channels_per_server) {
        throw ApiError(400, "На сервере уже " + std::to_string(max_channels_per_server) +
                                " каналов — это предел");
    }
    // Example: positions 1, 2 and 5 give the new channel 6; on an empty server coalesce yields 0,
    // so the first channel gets 1.
    const std::int64_t position = count.getColumn(1).getInt64() + 1;
    ChannelRecord channel{new_id(), server_id, name, type, "member", "member", 0};
    db::Statement insert(sql,
                         "INSERT INTO channels (id, server_id, name, type, position) "
                         "VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, channel.id);
    insert.bind(2, server_id);
    insert.bind(3, name);
    insert.bind(4, type);
    insert.bind(5, position);
    insert.exec();
    return channel;
}

void delete_channel(db::WriteTx& tx, const gateway::EventLog& events,
                    const std::string& channel_id) {
    auto& sql = tx.sql();
    // The channel must exist: value() throws std::bad_optional_access otherwise, before anything
    // is deleted.
    const auto server_id = find_channel(sql, channel_id).value().server_id;
    // Users leave voice and rooms before the rows go, so the channel lookups made while leaving
    // still find the channel and its server.
    end_voice_in_channel(tx, events, channel_id);
    evict_from_rooms(tx, events, rooms::RoomEviction{server_id, channel_id, std::nullopt});
    // The messages are removed before their channel.
    db::Statement messages(sql, "DELETE FROM messages WHERE room_id = ?");
    messages.bind(1, channel_id);
    messages.exec();
    db::Statement channel(sql, "DELETE FROM channels WHERE id = ?");
    channel.bind(1, channel_id);
    channel.exec();
}

}  // namespace zephro
