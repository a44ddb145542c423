#pragma once

#include "db/connection.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace zephro::db {

// The one thread of a process that writes. It takes every write job queued while its last
// commit was in flight and runs them in one transaction, each in a savepoint of its own, so
// that many senders share one commit while a failing job fails alone. A job waiting alone is
// written at once: nothing waits for a group to fill.
class GroupWriter {
public:
    using Body = std::function<void(WriteTx&)>;
    // The job's outcome, called on the writer thread once it is final: null once its commit
    // is durable (and before its events are announced), else the failure that undid its work.
    using Done = std::function<void(std::exception_ptr failure)>;

    // `max_group`: jobs one transaction may take (1 commits every job on its own).
    GroupWriter(Database& database, std::size_t max_group, std::size_t max_queued);
    ~GroupWriter();
    GroupWriter(const GroupWriter&) = delete;
    GroupWriter& operator=(const GroupWriter&) = delete;

    // False when the queue is full or the writer has stopped; done is then never called.
    bool submit(Body body, Done done);

    // Writes the jobs still queued and joins the thread.
    void stop();

private:
    struct Job {
        Body body;
        Done done;
    };
    void run();

    std::unique_ptr<Connection> connection_;
    std::size_t max_group_;
    std::size_t max_queued_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace zephro::db
