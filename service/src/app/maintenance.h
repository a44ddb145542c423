#pragma once

#include "db/connection.h"
#include "gateway/event_log.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zephro::app {

// This node's heartbeat, which renews its lease, the clean-up of nodes whose lease ran out
// (their users go offline and leave voice and rooms) and the sweep of expired sign-in tokens
// (their sockets close). Runs on its own thread.
class Maintenance {
public:
    Maintenance(db::Database& database, const gateway::EventLog& events, std::string node_id,
                std::chrono::milliseconds node_timeout, std::chrono::milliseconds session_lifetime);
    ~Maintenance();

    // Registers this node; then a round every heartbeat period and a token sweep every
    // sweep period until stop().
    void start();
    // Stops the rounds and takes this node out, as a dead node would be.
    void stop();

private:
    void round();
    void sweep_sessions();

    std::unique_ptr<db::Connection> connection_;
    const gateway::EventLog& events_;
    std::string node_id_;
    std::chrono::milliseconds lease_;
    std::chrono::milliseconds heartbeat_;
    std::chrono::milliseconds session_lifetime_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace zephro::app
