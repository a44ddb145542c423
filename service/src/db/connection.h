#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

namespace zephro::db {

std::filesystem::path database_file(const std::filesystem::path& data_dir);

class Connection;

// The database file shared by the threads of this process (and possibly other processes).
// Writes inside one process are serialised by a mutex so that they never wait in SQLite's
// sleeping busy handler; the busy timeout only covers other processes.
class Database {
public:
    explicit Database(std::filesystem::path file);

    std::unique_ptr<Connection> connect();
    const std::filesystem::path& file() const { return file_; }

    // Called after every committed write transaction that published events.
    void set_commit_listener(std::function<void()> listener);

private:
    friend class Connection;
    std::filesystem::path file_;
    std::mutex write_mutex_;
    std::function<void()> commit_listener_;
};

// A write transaction in progress. Records whether events were published so that the
// event tailer is woken after the commit.
class WriteTx {
public:
    explicit WriteTx(SQLite::Database& sql) : sql_(sql) {}
    SQLite::Database& sql() { return sql_; }
    void note_event_published() { published_ = true; }
    bool published() const { return published_; }

private:
    SQLite::Database& sql_;
    bool published_ = false;
};

// One SQLite connection, used by one thread at a time.
class Connection {
public:
    Connection(Database& database, std::unique_ptr<SQLite::Database> sql);

    SQLite::Database& sql() { return *sql_; }

    // Runs fn inside BEGIN IMMEDIATE ... COMMIT; rolls back when fn throws.
    template <typename Fn>
    auto write(Fn&& fn) -> decltype(fn(std::declval<WriteTx&>())) {
        std::unique_lock lock(database_.write_mutex_);
        WriteTx tx(*sql_);
        sql_->exec("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<decltype(fn(tx))>) {
                fn(tx);
                commit(tx, lock);
            } else {
                auto result = fn(tx);
                commit(tx, lock);
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

    // Runs fn inside a read transaction, so that it sees one consistent snapshot.
    template <typename Fn>
    auto read(Fn&& fn) -> decltype(fn(std::declval<SQLite::Database&>())) {
        sql_->exec("BEGIN");
        try {
            if constexpr (std::is_void_v<decltype(fn(*sql_))>) {
                fn(*sql_);
                sql_->exec("COMMIT");
            } else {
                auto result = fn(*sql_);
                sql_->exec("COMMIT");
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

private:
    void commit(WriteTx& tx, std::unique_lock<std::mutex>& lock);
    void rollback() noexcept;

    Database& database_;
    std::unique_ptr<SQLite::Database> sql_;
};

// True when an exception from SQLite means the database stayed locked by another process.
bool is_busy_error(const std::exception& error);

}  // namespace zephro::db
