/*
 * Keeps, per user, the sockets subscribed to the event stream and routes each dispatched event to
 * them. Each event id is handled once. Control events go to the handler and reach no socket. A
 * socket in resync collects its frames in `held` until end_resync sends them in arrival order.
 */
#include "gateway/hub.h"

#include <algorithm>

namespace zephro::gateway {

std::int64_t Hub::subscribe(const std::string& user_id,
                            const std::shared_ptr<http::WsConnection>& socket) {
    sockets_[user_id].push_back(Subscriber{socket});
    // Events with larger ids will still pass through dispatch to this socket; anything up to this
    // id has already gone by and can only come from a replay.
    return dispatched_;
}

void Hub::unsubscribe(const std::string& user_id, const http::WsConnection* socket) {
    const auto it = sockets_.find(user_id);
    if (it == sockets_.end()) return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [socket](const auto& s) { return s.socket.get() == socket; }),
               list.end());
    // Dropping the empty entry keeps users who left out of the map; find and dispatch treat a
    // missing user the same as one with no sockets.
    if (list.empty()) sockets_.erase(it);
}

Hub::Subscriber* Hub::find(const std::string& user_id, const http::WsConnection* socket) {
    const auto it = sockets_.find(user_id);
    if (it == sockets_.end()) return nullptr;
    for (auto& subscriber : it->second) {
        if (subscriber.socket.get() == socket) return &subscriber;
    }
    return nullptr;
}

void Hub::begin_resync(const std::string& user_id, const http::WsConnection* socket,
                       std::int64_t ev_id) {
    if (auto* subscriber = find(user_id, socket)) {
        // The max keeps `seen` from moving back: with seen 40 and ev_id 35 it stays 40, so events
        // 36 to 40 are not sent again.
        subscriber->seen = std::max(subscriber->seen, ev_id);
        subscriber->resyncing = true;
    }
}

void Hub::end_resync(const std::string& user_id, const http::WsConnection* socket) {
    auto* subscriber = find(user_id, socket);
    if (!subscriber) return;
    subscriber->resyncing = false;
    for (auto& frame : subscriber->held) subscriber->socket->send(std::move(frame));
    subscriber->held.clear();
}

void Hub::dispatch(const std::vector<EventLog::Event>& events) {
    for (const auto& event : events) {
        // A batch may overlap what was dispatched already: with dispatched_ 100 and a batch of ids
        // 98 to 103, only 101 to 103 go out.
        if (event.id <= dispatched_) continue;
        dispatched_ = event.id;
        if (event.control) {
            on_control_(event.id, event.frame);
            continue;
        }
        for (const auto& user : event.audience) {
            const auto it = sockets_.find(user);
            if (it == sockets_.end()) continue;
            for (auto& subscriber : it->second) {
                if (event.id <= subscriber.seen) continue;
                if (subscriber.resyncing) {
                    subscriber.held.push_back(event.frame);
                } else {
                    subscriber.socket->send(event.frame);
                }
            }
        }
    }
}

}  // namespace zephro::gateway
