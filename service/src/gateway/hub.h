#pragma once

#include "gateway/event_log.h"
#include "http/http_server.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zephro::gateway {

// Delivers the event stream to the gateway sockets of this process. Lives on the I/O thread.
class Hub {
public:
    explicit Hub(std::int64_t start_after_event) : dispatched_(start_after_event) {}

    // The socket receives the user's events written after the returned event id; events up
    // to it are what a "Resync" can fill in.
    std::int64_t subscribe(const std::string& user_id,
                           const std::shared_ptr<http::WsConnection>& socket);
    void unsubscribe(const std::string& user_id, const http::WsConnection* socket);

    void dispatch(const std::vector<EventLog::Event>& events);

private:
    std::int64_t dispatched_;
    std::unordered_map<std::string, std::vector<std::shared_ptr<http::WsConnection>>> sockets_;
};

}  // namespace zephro::gateway
