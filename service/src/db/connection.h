#pragma once

#include "db/session.h"
#include "db/statement.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zephro::db {

std::filesystem::path database_file(const std::filesystem::path& data_dir);

// Where the data lives: a PostgreSQL database when a URL is given, else the SQLite file.
struct DatabaseLocation {
    std::filesystem::path sqlite_file;
    std::string postgresql_url;

    bool is_postgresql() const { return !postgresql_url.empty(); }
    // For messages: the file, or the URL without its password.
    std::string describe() const;
};

// True when the text names a PostgreSQL database ("postgresql://…" or "postgres://…").
bool is_postgresql_url(const std::string& text);

class Connection;
class GroupWriter;

// The database shared by the threads of this process (and possibly other processes and
// machines). Writes inside one process are serialised by a mutex so that they never wait in
// the engine's lock between threads of one process; the engine orders them across processes.
class Database {
public:
    explicit Database(DatabaseLocation location);

    std::unique_ptr<Connection> connect();
    const DatabaseLocation& location() const { return location_; }

    // Called after every committed write transaction that published events.
    void set_commit_listener(std::function<void()> listener);

private:
    friend class Connection;
    DatabaseLocation location_;
    std::mutex write_mutex_;
    std::function<void()> commit_listener_;
};

// A write transaction in progress. Records whether events were published so that every
// reader of the stream is woken after the commit.
class WriteTx {
public:
    explicit WriteTx(Session& sql) : sql_(sql) {}
    Session& sql() { return sql_; }
    void note_event_published() { published_ = true; }
    bool published() const { return published_; }

private:
    Session& sql_;
    bool published_ = false;
};

// One connection, used by one thread at a time.
class Connection {
public:
    Connection(Database& database, std::unique_ptr<Session> session);

    Session& sql() { return *session_; }

    // From now on write() hands its work to the writer, which may commit it together with
    // other connections' writes; fn then runs on the writer's thread and connection.
    void write_through(GroupWriter& writer) { writer_ = &writer; }

    // Runs fn inside a write transaction; rolls back when fn throws. Returns once the
    // transaction is durable.
    template <typename Fn>
    auto write(Fn&& fn) -> decltype(fn(std::declval<WriteTx&>())) {
        using Result = decltype(fn(std::declval<WriteTx&>()));
        if (writer_) {
            if constexpr (std::is_void_v<Result>) {
                write_through_group([&](WriteTx& tx) { fn(tx); });
                return;
            } else {
                std::optional<Result> result;
                write_through_group([&](WriteTx& tx) { result.emplace(fn(tx)); });
                return std::move(*result);
            }
        }
        std::unique_lock lock(database_.write_mutex_);
        WriteTx tx(*session_);
        session_->begin_write();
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
            session_->rollback();
            throw;
        }
    }

    // Runs fn inside a read transaction, so that it sees one consistent snapshot.
    template <typename Fn>
    auto read(Fn&& fn) -> decltype(fn(std::declval<Session&>())) {
        session_->begin_read();
        try {
            if constexpr (std::is_void_v<decltype(fn(*session_))>) {
                fn(*session_);
                session_->commit();
            } else {
                auto result = fn(*session_);
                session_->commit();
                return result;
            }
        } catch (...) {
            session_->rollback();
            throw;
        }
    }

    // Runs the jobs in order in one write transaction, each in a savepoint of its own, and
    // commits once. The outcome of each job: null when it is in the durable commit, else the
    // failure that undid its work (its own exception; the commit's failure for all of them).
    // A job whose failure ends the transaction itself still fails alone: the others run again.
    using Job = std::function<void(WriteTx&)>;
    std::vector<std::exception_ptr> write_group(const std::vector<Job>& jobs);

private:
    void commit(WriteTx& tx, std::unique_lock<std::mutex>& lock);
    bool run_job(const Job& job, WriteTx& tx, bool alone, std::exception_ptr& failure);
    void write_through_group(const Job& body);

    Database& database_;
    std::unique_ptr<Session> session_;
    GroupWriter* writer_ = nullptr;
};

// True when a database failure means the database stayed locked by another process.
bool is_busy_error(const std::exception& error);

}  // namespace zephro::db
