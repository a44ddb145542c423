#include "db/worker_pool.h"

#include <iostream>

namespace zephro::db {

WorkerPool::WorkerPool(Database& database, std::size_t threads, std::size_t max_queued,
                       std::size_t writes_per_commit)
    : writer_(database, writes_per_commit, max_queued), max_queued_(max_queued) {
    for (std::size_t i = 0; i < threads; ++i) {
        // Connections are opened here so that a broken database fails the start-up.
        auto connection = database.connect();
        connection->write_through(writer_);
        threads_.emplace_back([this, connection = std::move(connection)]() { run(*connection); });
    }
}

WorkerPool::~WorkerPool() { stop(); }

bool WorkerPool::submit(Task task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.size() >= max_queued_) return false;
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
}

void WorkerPool::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
    threads_.clear();
    writer_.stop();  // after the workers, whose last tasks may still write
}

void WorkerPool::run(Connection& connection) {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            task(connection);
        } catch (const std::exception& error) {
            // Tasks report their own failures; this only keeps the worker alive.
            std::cerr << "zephro-service: database task failed: " << error.what() << "\n";
        }
    }
}

}  // namespace zephro::db
