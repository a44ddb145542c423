#pragma once

#include "auth/ended_sessions.h"
#include "http/http_server.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zephro::gateway {

// The sockets of this process by the sign-in token they identified with (its digest), so that
// they close once the token is revoked or expires. I/O thread only.
class SessionSockets {
public:
    void add(const std::string& digest, std::shared_ptr<http::WsConnection> socket);
    void remove(const std::string& digest, const http::WsConnection* socket);
    // Closes every socket identified with one of the ended tokens.
    void close(const auth::EndedSessions& ended);

private:
    std::unordered_map<std::string, std::vector<std::shared_ptr<http::WsConnection>>> sockets_;
};

}  // namespace zephro::gateway
