#include "gateway/event_tailer.h"

#include <algorithm>
#include <iostream>

namespace zephro::gateway {

namespace {

constexpr std::int64_t events_per_read = 512;

}  // namespace

EventTailer::EventTailer(db::Database& database, Deliver deliver,
                         std::chrono::milliseconds poll_interval)
    : connection_(database.connect()),
      deliver_(std::move(deliver)),
      poll_interval_(poll_interval) {}

EventTailer::~EventTailer() { stop(); }

void EventTailer::start(std::int64_t after_event) {
    last_ = after_event;
    thread_ = std::thread([this] { run(); });
}

void EventTailer::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_one();
}

void EventTailer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void EventTailer::run() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, poll_interval_, [this] { return woken_ || stopping_; });
            if (stopping_) return;
            woken_ = false;
        }
        try {
            // Ids are handed out in commit order, so nothing can appear behind the last read.
            for (;;) {
                auto events = connection_->read([&](SQLite::Database& sql) {
                    return EventLog::read_after(sql, last_, events_per_read);
                });
                if (events.empty()) break;
                last_ = events.back().id;
                const bool more = static_cast<std::int64_t>(events.size()) == events_per_read;
                deliver_(std::move(events));
                if (!more) break;
            }
        } catch (const std::exception& error) {
            std::cerr << "zephro-service: reading events failed: " << error.what() << "\n";
        }
    }
}

}  // namespace zephro::gateway
