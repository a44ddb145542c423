#pragma once

#include "db/connection.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zephro::db {

// Threads for blocking database work, each with its own connection, fed from one queue.
class WorkerPool {
public:
    using Task = std::function<void(Connection&)>;

    WorkerPool(Database& database, std::size_t threads, std::size_t max_queued);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False when the queue is full (the caller answers "busy") or the pool has stopped.
    bool submit(Task task);

    // Finishes the queued tasks and joins the threads.
    void stop();

private:
    void run(Connection& connection);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> queue_;
    std::size_t max_queued_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace zephro::db
