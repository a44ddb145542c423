/*
 * Indexes this process's gateway sockets by token digest so that ending a token closes them. add
 * and remove are paired per socket, and close takes every socket of each ended digest and closes
 * it with policy-violation code 1008.
 */
#include "gateway/session_sockets.h"

#include <algorithm>

namespace zephro::gateway {

namespace {

constexpr std::uint16_t policy_violation = 1008;

}  // namespace

void SessionSockets::add(const std::string& digest, std::shared_ptr<http::WsConnection> socket) {
    sockets_[digest].push_back(std::move(socket));
}

void SessionSockets::remove(const std::string& digest, const http::WsConnection* socket) {
    const auto it = sockets_.find(digest);
    if (it == sockets_.end()) return;
    std::erase_if(it->second, [socket](const auto& s) { return s.get() == socket; });
    // Erasing empty lists keeps digests of gone sockets out of the map.
    if (it->second.empty()) sockets_.erase(it);
}

void SessionSockets::close(const auth::EndedSessions& ended) {
    for (const auto& digest : ended.digests) {
        const auto it = sockets_.find(digest);
        if (it == sockets_.end()) continue;
        // Closing lets each session clean up, which takes it out of this map.
        const auto sockets = std::move(it->second);
        sockets_.erase(it);
        for (const auto& socket : sockets) socket->close(policy_violation, "session ended");
    }
}

}  // namespace zephro::gateway
