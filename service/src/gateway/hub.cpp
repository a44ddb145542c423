#include "gateway/hub.h"

#include <algorithm>

namespace zephro::gateway {

std::int64_t Hub::subscribe(const std::string& user_id,
                            const std::shared_ptr<http::WsConnection>& socket) {
    sockets_[user_id].push_back(Subscriber{socket});
    return dispatched_;
}

void Hub::unsubscribe(const std::string& user_id, const http::WsConnection* socket) {
    const auto it = sockets_.find(user_id);
    if (it == sockets_.end()) return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [socket](const auto& s) { return s.socket.get() == socket; }),
               list.end());
    if (list.empty()) sockets_.erase(it);
}

void Hub::skip_through(const std::string& user_id, const http::WsConnection* socket,
                       std::int64_t ev_id) {
    const auto it = sockets_.find(user_id);
    if (it == sockets_.end()) return;
    for (auto& subscriber : it->second) {
        if (subscriber.socket.get() == socket) subscriber.seen = std::max(subscriber.seen, ev_id);
    }
}

void Hub::dispatch(const std::vector<EventLog::Event>& events) {
    for (const auto& event : events) {
        if (event.id <= dispatched_) continue;
        dispatched_ = event.id;
        if (event.control) {
            on_control_(event.frame);
            continue;
        }
        for (const auto& user : event.audience) {
            const auto it = sockets_.find(user);
            if (it == sockets_.end()) continue;
            for (const auto& subscriber : it->second) {
                if (event.id > subscriber.seen) subscriber.socket->send(event.frame);
            }
        }
    }
}

}  // namespace zephro::gateway
