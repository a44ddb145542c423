/*
 * Runs write jobs on one background thread. submit queues a job under the mutex and wakes the
 * thread. The thread takes up to max_group_ jobs, writes them with write_group outside the lock,
 * and reports each job's outcome. write_through_group lets a Connection block on such a job.
 */
#include "db/group_writer.h"

#include <algorithm>
#include <future>
#include <vector>

namespace zephro::db {

// A max_group of 0 becomes 1. thread_ is the last member declared, so the thread starts only after
// the queue, mutex and connection exist.
GroupWriter::GroupWriter(Database& database, std::size_t max_group, std::size_t max_queued)
    : connection_(database.connect()),
      max_group_(std::max<std::size_t>(max_group, 1)),
      max_queued_(max_queued),
      thread_([this] { run(); }) {}

GroupWriter::~GroupWriter() { stop(); }

bool GroupWriter::submit(Body body, Done done) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.size() >= max_queued_) return false;
        queue_.push_back(Job{std::move(body), std::move(done)});
    }
    wake_.notify_one();
    return true;
}

void GroupWriter::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void GroupWriter::run() {
    std::vector<Job> group;
    std::vector<Body> bodies;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // The queue is empty here only when stopping, so jobs queued before stop are still
            // written.
            if (queue_.empty()) return;
            while (!queue_.empty() && group.size() < max_group_) {
                group.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        for (auto& job : group) bodies.push_back(std::move(job.body));
        const auto failures = connection_->write_group(bodies);
        for (std::size_t i = 0; i < group.size(); ++i) group[i].done(failures[i]);
        group.clear();
        bodies.clear();
    }
}

void Connection::write_through_group(const Job& body) {
    std::promise<void> outcome;
    const bool queued = writer_->submit(body, [&outcome](std::exception_ptr failure) {
        if (failure) {
            outcome.set_exception(failure);
        } else {
            outcome.set_value();
        }
    });
    // A full or stopped writer shows up as a busy Error. Otherwise the caller waits for done, and
    // the job's failure is rethrown in this thread.
    if (!queued) throw Error(Error::Kind::busy, "too many writes waiting");
    outcome.get_future().get();
}

}  // namespace zephro::db
