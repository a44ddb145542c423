#pragma once

#include "db/connection.h"
#include "gateway/event_log.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace zephro::gateway {

// Follows the event stream in the database and hands new events, in order, to `deliver`.
// Events written by this process wake it at once. Those of other processes wake it through
// the engine's notifications where it has them (PostgreSQL); otherwise it polls. Either way
// the table is what it reads, so a missed wake-up only delays an event until the next look.
class EventTailer {
public:
    using Deliver = std::function<void(std::vector<EventLog::Event>)>;

    // `poll_interval`: how often the table is read when nothing woke the tailer.
    EventTailer(db::Database& database, Deliver deliver, std::chrono::milliseconds poll_interval);
    ~EventTailer();

    // Starts delivering the events written after the given one.
    void start(std::int64_t after_event);
    void wake();
    void stop();

private:
    void run();
    // Waits until woken, notified or the interval has passed.
    void wait();
    void read_new_events();
    void reconnect();

    db::Database& database_;
    std::unique_ptr<db::Connection> connection_;
    int notifications_ = -1;  // readable when the engine announces events; -1 when it cannot
    int wake_fd_ = -1;        // an eventfd that wake() and stop() write to
    Deliver deliver_;
    std::chrono::milliseconds poll_interval_;
    std::int64_t last_ = 0;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

}  // namespace zephro::gateway
