#pragma once

#include "db/connection.h"
#include "gateway/event_log.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zephro::app {

// This node's heartbeat and the clean-up of nodes that stopped without saying so (their users
// go offline and leave voice). Runs on its own thread.
class Maintenance {
public:
    Maintenance(db::Database& database, const gateway::EventLog& events, std::string node_id);
    ~Maintenance();

    // Registers this node; then a round every heartbeat period until stop().
    void start();
    // Stops the rounds and takes this node out, as a dead node would be.
    void stop();

private:
    void round();

    std::unique_ptr<db::Connection> connection_;
    const gateway::EventLog& events_;
    std::string node_id_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace zephro::app
