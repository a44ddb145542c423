#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zephro::db {

enum class Engine { sqlite, postgresql };

// A failure reported by the database engine, sorted into what callers act on.
class Error : public std::runtime_error {
public:
    enum class Kind {
        other,
        busy,              // locked by another process for longer than the wait allows
        unique_violation,  // a UNIQUE or PRIMARY KEY constraint refused the row
        connection_lost,   // the server went away
    };
    Error(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// One prepared statement of an engine. Parameters are numbered from 1, columns from 0.
class StatementBackend {
public:
    virtual ~StatementBackend() = default;
    virtual void bind_int64(int index, std::int64_t value) = 0;
    virtual void bind_text(int index, std::string_view value) = 0;
    virtual void bind_blob(int index, std::string_view bytes) = 0;
    // Moves to the next row of the result; false when there is none. Runs the statement on
    // the first call.
    virtual bool step() = 0;
    // Runs a statement that returns no rows; the number of rows it changed.
    virtual int exec() = 0;
    // Lets the statement run again with the same bindings.
    virtual void reset() = 0;
    virtual bool is_null(int column) const = 0;
    virtual std::int64_t int64(int column) const = 0;
    virtual std::string text(int column) const = 0;
    virtual std::string blob(int column) const = 0;
};

// One connection to the database, used by one thread at a time. SQL text is written once
// for both engines: `?` marks parameters, and only syntax both engines accept is used.
class Session {
public:
    virtual ~Session() = default;
    virtual Engine engine() const = 0;
    virtual std::unique_ptr<StatementBackend> prepare(const std::string& sql) = 0;
    // Runs statements without parameters (schema changes, transaction control).
    virtual void exec(const std::string& sql) = 0;

    // Transactions. A write transaction excludes every other writer on the database, in this
    // process and in others, until it ends; a read transaction sees one consistent snapshot.
    virtual void begin_write() = 0;
    virtual void begin_read() = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;

    // Wakes every session listening for events once the current write transaction commits.
    // Does nothing on engines without notifications.
    virtual void announce_events() {}
    // Starts listening for announced events; the descriptor that turns readable when one
    // arrives, or -1 when the engine has no notifications (the reader polls instead).
    virtual int listen_for_events() { return -1; }
    // Reads and forgets the notifications that arrived, also those taken off the socket while
    // a statement ran; true when there was one.
    virtual bool drain_notifications() { return false; }
};

}  // namespace zephro::db
