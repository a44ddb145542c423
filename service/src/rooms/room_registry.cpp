#include "rooms/room_registry.h"

#include <algorithm>
#include <set>

namespace zephro::rooms {

namespace {

Json user_entry(const Participant& p) {
    return Json{{"id", p.user_id},
                {"name", p.name},
                {"avatar", p.avatar},
                {"avatar_frame", p.avatar_frame}};
}

}  // namespace

bool RoomRegistry::Room::has_user(const std::string& user_id) const {
    return std::any_of(participants.begin(), participants.end(),
                       [&](const Participant& p) { return p.user_id == user_id; });
}

void RoomRegistry::Room::broadcast(const std::string& frame, const std::string& except_user) const {
    for (const auto& p : participants) {
        if (p.user_id != except_user) p.socket->send(frame);
    }
}

void RoomRegistry::Room::announce_if_gone(const std::string& user_id) const {
    if (voice && !has_user(user_id)) {
        broadcast(to_text(Json{{"type", "UserLeft"}, {"user_id", user_id}}), user_id);
    }
}

void RoomRegistry::join(const std::string& room_id, const std::string& server_id, bool voice,
                        Participant participant) {
    Room& room = rooms_[room_id];
    room.server_id = server_id;
    room.voice = voice;
    Json users = Json::array();
    if (voice) {
        std::set<std::string> listed;
        for (const auto& p : room.participants) {
            if (p.user_id != participant.user_id && listed.insert(p.user_id).second) {
                users.push_back(user_entry(p));
            }
        }
    }
    participant.socket->send(to_text(Json{{"type", "RoomUsers"}, {"users", std::move(users)}}));
    const bool newcomer = !room.has_user(participant.user_id);
    if (voice && newcomer) {
        Json joined = user_entry(participant);
        joined.erase("id");
        Json event{{"type", "UserJoined"}, {"user_id", participant.user_id}};
        event.update(joined);
        room.broadcast(to_text(event), participant.user_id);
    }
    room.participants.push_back(std::move(participant));
}

void RoomRegistry::leave(const std::string& room_id, const http::WsConnection* socket) {
    const auto it = rooms_.find(room_id);
    if (it == rooms_.end()) return;
    Room& room = it->second;
    const auto found =
        std::find_if(room.participants.begin(), room.participants.end(),
                     [socket](const Participant& p) { return p.socket.get() == socket; });
    if (found == room.participants.end()) return;
    const std::string user_id = found->user_id;
    room.participants.erase(found);
    room.announce_if_gone(user_id);
    if (room.participants.empty()) rooms_.erase(it);
}

void RoomRegistry::evict(const RoomEviction& eviction) {
    for (auto it = rooms_.begin(); it != rooms_.end();) {
        Room& room = it->second;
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
        const auto kept = std::stable_partition(list.begin(), list.end(),
                                                [&](const Participant& p) { return !evicted(p); });
        std::vector<Participant> gone(std::make_move_iterator(kept),
                                      std::make_move_iterator(list.end()));
        list.erase(kept, list.end());
        std::set<std::string> users;
        for (const auto& p : gone) {
            users.insert(p.user_id);
            if (p.on_evicted) p.on_evicted();
        }
        for (const auto& user : users) room.announce_if_gone(user);
        it = room.participants.empty() ? rooms_.erase(it) : std::next(it);
    }
}

bool RoomRegistry::relay(const std::string& room_id, const http::WsConnection* from,
                         const std::string& target_user, const std::string& frame) {
    const auto it = rooms_.find(room_id);
    if (it == rooms_.end()) return false;
    const auto& participants = it->second.participants;
    const bool sender_inside =
        std::any_of(participants.begin(), participants.end(),
                    [from](const Participant& p) { return p.socket.get() == from; });
    if (!sender_inside) return false;
    bool delivered = false;
    for (const auto& p : it->second.participants) {
        if (p.user_id == target_user && p.socket.get() != from) {
            p.socket->send(frame);
            delivered = true;
        }
    }
    return delivered;
}

}  // namespace zephro::rooms
