#include "gateway/event_tailer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <iostream>
#include <system_error>

namespace zephro::gateway {

namespace {

constexpr std::int64_t events_per_read = 512;
// With notifications the table is read now and then only in case one was lost with a
// broken connection.
constexpr auto notified_poll_interval = std::chrono::seconds(1);
constexpr auto reconnect_pause = std::chrono::milliseconds(200);

}  // namespace

EventTailer::EventTailer(db::Database& database, Deliver deliver,
                         std::chrono::milliseconds poll_interval)
    : database_(database),
      connection_(database.connect()),
      wake_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      deliver_(std::move(deliver)),
      poll_interval_(poll_interval) {
    if (wake_fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    notifications_ = connection_->sql().listen_for_events();
    if (notifications_ >= 0) poll_interval_ = notified_poll_interval;
}

EventTailer::~EventTailer() {
    stop();
    ::close(wake_fd_);
}

void EventTailer::start(std::int64_t after_event) {
    last_ = after_event;
    thread_ = std::thread([this] { run(); });
}

void EventTailer::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_fd_, &one, sizeof one);
}

void EventTailer::stop() {
    stopping_ = true;
    wake();
    if (thread_.joinable()) thread_.join();
}

void EventTailer::run() {
    while (!stopping_) {
        try {
            wait();
            if (stopping_) return;
            read_new_events();
        } catch (const std::exception& error) {
            std::cerr << "zephro-service: reading events failed: " << error.what() << "\n";
            reconnect();
        }
    }
}

void EventTailer::wait() {
    // A notification that arrived while the last read ran was taken off the socket with its
    // result: the socket would stay quiet until the next one, so it is looked for first.
    if (notifications_ >= 0 && connection_->sql().drain_notifications()) return;
    pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {notifications_, POLLIN, 0}};
    const int count = notifications_ >= 0 ? 2 : 1;
    if (::poll(fds, count, static_cast<int>(poll_interval_.count())) <= 0) return;
    if (fds[0].revents) {
        std::uint64_t ignored;
        [[maybe_unused]] const auto read = ::read(wake_fd_, &ignored, sizeof ignored);
    }
    if (count == 2 && fds[1].revents) connection_->sql().drain_notifications();
}

void EventTailer::read_new_events() {
    // Ids are handed out in commit order, so nothing can appear behind the last read.
    for (;;) {
        auto events = connection_->read(
            [&](db::Session& sql) { return EventLog::read_after(sql, last_, events_per_read); });
        if (events.empty()) return;
        last_ = events.back().id;
        const bool more = static_cast<std::int64_t>(events.size()) == events_per_read;
        deliver_(std::move(events));
        if (!more) return;
    }
}

// A broken connection loses its notifications: listen again on a new one. Events written
// meanwhile are in the table and read at the next turn.
void EventTailer::reconnect() {
    if (notifications_ < 0) return;
    try {
        connection_ = database_.connect();
        notifications_ = connection_->sql().listen_for_events();
    } catch (const std::exception& error) {
        std::cerr << "zephro-service: reconnecting the event reader failed: " << error.what()
                  << "\n";
        std::this_thread::sleep_for(reconnect_pause);
    }
}

}  // namespace zephro::gateway
