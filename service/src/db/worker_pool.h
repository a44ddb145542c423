#pragma once

#include "db/connection.h"
#include "db/group_writer.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zephro::db {

// Threads for blocking database work, each with its own connection, fed from one queue. Their
// writes go to the pool's group writer, which commits the writes of all of them (and those
// submitted to it directly) in as few transactions as it can.
class WorkerPool {
public:
    using Task = std::function<void(Connection&)>;

    // `writes_per_commit`: the most write jobs one transaction takes (1 turns grouping off).
    WorkerPool(Database& database, std::size_t threads, std::size_t max_queued,
               std::size_t writes_per_commit);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False when the queue is full (the caller answers "busy") or the pool has stopped.
    bool submit(Task task);

    // For write jobs that need no worker: their outcome arrives on the writer's thread.
    GroupWriter& writer() { return writer_; }

    // Finishes the queued tasks and writes, and joins the threads.
    void stop();

private:
    void run(Connection& connection);

    GroupWriter writer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> queue_;
    std::size_t max_queued_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace zephro::db
