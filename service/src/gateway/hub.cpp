#include "gateway/hub.h"

#include <algorithm>

namespace zephro::gateway {

std::int64_t Hub::subscribe(const std::string& user_id,
                            const std::shared_ptr<http::WsConnection>& socket) {
    sockets_[user_id].push_back(socket);
    return dispatched_;
}

void Hub::unsubscribe(const std::string& user_id, const http::WsConnection* socket) {
    const auto it = sockets_.find(user_id);
    if (it == sockets_.end()) return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [socket](const auto& s) { return s.get() == socket; }),
               list.end());
    if (list.empty()) sockets_.erase(it);
}

void Hub::dispatch(const std::vector<EventLog::Body>& bodies) {
    for (const auto& body : bodies) {
        if (body.id <= dispatched_) continue;
        dispatched_ = body.id;
        for (const auto& recipient : body.recipients) {
            const auto it = sockets_.find(recipient.user_id);
            if (it == sockets_.end()) continue;
            const std::string frame = frame_with_ev_id(body.payload, recipient.ev_id);
            for (const auto& socket : it->second) socket->send(frame);
        }
    }
}

std::size_t Hub::subscriber_count() const {
    std::size_t count = 0;
    for (const auto& [user, list] : sockets_) count += list.size();
    return count;
}

}  // namespace zephro::gateway
