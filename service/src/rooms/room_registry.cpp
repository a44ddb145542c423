/*
 * Holds, in memory, a map from room id to that room's server id, voice flag and participants in
 * join order. `join` adds a participant and `leave` removes it by socket, and a room disappears
 * once its list is empty. `evict` removes the participants an eviction names and then calls their
 * callbacks. `deliver` sends a room frame to the sockets it is for, and `relay` forwards a
 * signalling frame between two sockets of the same room.
 */
#include "rooms/room_registry.h"

#include <algorithm>

namespace zephro::rooms {

void RoomRegistry::join(const std::string& room_id, const std::string& server_id, bool voice,
                        Participant participant) {
    // The first join creates the room, and every later join overwrites its server id and voice
    // flag with the caller's values.
    Room& room = rooms_[room_id];
    room.server_id = server_id;
    room.voice = voice;
    room.participants.push_back(std::move(participant));
}

void RoomRegistry::leave(const std::string& room_id, const http::WsConnection* socket) {
    const auto it = rooms_.find(room_id);
    if (it == rooms_.end()) return;
    auto& list = it->second.participants;
    // Every entry holding this socket is removed, and a socket not in the room leaves the list
    // unchanged.
    std::erase_if(list, [socket](const Participant& p) { return p.socket.get() == socket; });
    // Erasing the emptied room makes later `deliver` and `relay` calls treat it as absent.
    if (list.empty()) rooms_.erase(it);
}

void RoomRegistry::evict(const RoomEviction& eviction) {
    for (auto it = rooms_.begin(); it != rooms_.end();) {
        Room& room = it->second;
        // A room is named when its server matches, the eviction's room, if any, is this one, and a
        // voice-only eviction is not skipping a text room.
        const bool named = room.server_id == eviction.server_id &&
                           (!eviction.room_id || *eviction.room_id == it->first) &&
                           (room.voice || !eviction.voice_only);
        if (!named) {
            ++it;
            continue;
        }
        const auto evicted = [&](const Participant& p) {
            return (!eviction.user_id || p.user_id == *eviction.user_id) &&
                   std::find(eviction.keep.begin(), eviction.keep.end(), p.user_id) ==
                       eviction.keep.end();
        };
        auto& list = room.participants;
        // The stable partition keeps the remaining participants in join order and gathers the
        // evicted ones at the tail.
        const auto kept = std::stable_partition(list.begin(), list.end(),
                                                [&](const Participant& p) { return !evicted(p); });
        // Evicted participants are moved out and erased before any callback runs, so each callback
        // sees a list that no longer holds its socket.
        std::vector<Participant> gone(std::make_move_iterator(kept),
                                      std::make_move_iterator(list.end()));
        list.erase(kept, list.end());
        for (const auto& p : gone) {
            if (p.on_evicted) p.on_evicted();
        }
        it = list.empty() ? rooms_.erase(it) : std::next(it);
    }
}

void RoomRegistry::deliver(std::int64_t event_id, const RoomFrame& frame) {
    const auto it = rooms_.find(frame.room_id);
    if (it == rooms_.end()) return;
    const std::string text = to_text(frame.frame);
    for (const auto& p : it->second.participants) {
        // With `seen_up_to` at 40, event 40 is skipped and event 41 is delivered. The user named
        // in `except_user` never receives the frame.
        if (event_id <= p.seen_up_to || p.user_id == frame.except_user) continue;
        if (frame.target && p.user_id != *frame.target) continue;
        p.socket->send(text);
    }
}

RoomRegistry::Relayed RoomRegistry::relay(const std::string& room_id,
                                          const http::WsConnection* from,
                                          const std::string& target_user,
                                          const std::string& frame) {
    const auto it = rooms_.find(room_id);
    if (it == rooms_.end()) return Relayed::sender_outside;
    const auto& participants = it->second.participants;
    // Only a socket already in the room may relay, which keeps signalling inside the room.
    const bool sender_inside =
        std::any_of(participants.begin(), participants.end(),
                    [from](const Participant& p) { return p.socket.get() == from; });
    if (!sender_inside) return Relayed::sender_outside;
    bool delivered = false;
    for (const auto& p : participants) {
        // The frame goes to every socket of the target user except the sender's own.
        // target_elsewhere means none of them is on this process.
        if (p.user_id == target_user && p.socket.get() != from) {
            p.socket->send(frame);
            delivered = true;
        }
    }
    return delivered ? Relayed::delivered : Relayed::target_elsewhere;
}

}  // namespace zephro::rooms
