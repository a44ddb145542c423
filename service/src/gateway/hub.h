#pragma once

#include "gateway/event_log.h"
#include "http/http_server.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zephro::gateway {

// Delivers the event stream to the gateway sockets of this process, and its control events
// to `on_control`. Lives on the I/O thread.
class Hub {
public:
    using ControlHandler =
        std::function<void(std::int64_t event_id, const std::string& instruction)>;

    Hub(std::int64_t start_after_event, ControlHandler on_control)
        : dispatched_(start_after_event), on_control_(std::move(on_control)) {}

    // The socket receives the user's events written after the returned event id; events up
    // to it are what a "Resync" can fill in.
    std::int64_t subscribe(const std::string& user_id,
                           const std::shared_ptr<http::WsConnection>& socket);
    void unsubscribe(const std::string& user_id, const http::WsConnection* socket);
    // The socket's client has seen the events up to `ev_id` (on this node or another, which
    // may be ahead of this one): those are not sent to it again. Until `end_resync`, its new
    // events are held back, so that none overtakes the replay of the older ones.
    void begin_resync(const std::string& user_id, const http::WsConnection* socket,
                      std::int64_t ev_id);
    // Sends the socket what was held back during its resync, in order, and delivers live again.
    void end_resync(const std::string& user_id, const http::WsConnection* socket);

    void dispatch(const std::vector<EventLog::Event>& events);

private:
    std::int64_t dispatched_;
    ControlHandler on_control_;
    struct Subscriber {
        std::shared_ptr<http::WsConnection> socket;
        std::int64_t seen = 0;  // events up to this id are not sent
        bool resyncing = false;
        std::vector<std::string> held;  // frames dispatched while resyncing
    };
    Subscriber* find(const std::string& user_id, const http::WsConnection* socket);
    std::unordered_map<std::string, std::vector<Subscriber>> sockets_;
};

}  // namespace zephro::gateway
