#pragma once

#include "db/connection.h"
#include "gateway/event_log.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zephro::gateway {

// Follows the event stream in the database and hands new events, in order, to `deliver`.
// Events written by this process wake it at once; those of other processes are found by
// polling.
class EventTailer {
public:
    using Deliver = std::function<void(std::vector<EventLog::Event>)>;

    EventTailer(db::Database& database, Deliver deliver, std::chrono::milliseconds poll_interval);
    ~EventTailer();

    // Starts delivering the events written after the given one.
    void start(std::int64_t after_event);
    void wake();
    void stop();

private:
    void run();

    std::unique_ptr<db::Connection> connection_;
    Deliver deliver_;
    std::chrono::milliseconds poll_interval_;
    std::int64_t last_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace zephro::gateway
