#include "db/sqlite_session.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace zephro::db {

namespace {

constexpr int busy_timeout_ms = 5000;

Error translated(const SQLite::Exception& error) {
    const int code = error.getErrorCode() & 0xFF;
    Error::Kind kind = Error::Kind::other;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) kind = Error::Kind::busy;
    if (error.getExtendedErrorCode() == SQLITE_CONSTRAINT_UNIQUE ||
        error.getExtendedErrorCode() == SQLITE_CONSTRAINT_PRIMARYKEY) {
        kind = Error::Kind::unique_violation;
    }
    return Error(kind, error.what());
}

// Runs fn, reporting SQLite's failures as db::Error.
template <typename Fn>
auto guarded(Fn&& fn) -> decltype(fn()) {
    try {
        return fn();
    } catch (const SQLite::Exception& error) {
        throw translated(error);
    }
}

class SqliteStatement final : public StatementBackend {
public:
    SqliteStatement(SQLite::Database& sql, const std::string& text)
        : statement_(guarded([&] { return SQLite::Statement(sql, text); })) {}

    void bind_int64(int index, std::int64_t value) override {
        guarded([&] { statement_.bind(index, static_cast<std::int64_t>(value)); });
    }
    void bind_text(int index, std::string_view value) override {
        guarded([&] { statement_.bind(index, std::string(value)); });
    }
    void bind_blob(int index, std::string_view bytes) override {
        guarded([&] { statement_.bind(index, bytes.data(), static_cast<int>(bytes.size())); });
    }
    bool step() override {
        return guarded([&] { return statement_.executeStep(); });
    }
    int exec() override {
        return guarded([&] { return statement_.exec(); });
    }
    void reset() override {
        guarded([&] { statement_.reset(); });
    }
    bool is_null(int column) const override { return statement_.getColumn(column).isNull(); }
    std::int64_t int64(int column) const override {
        return statement_.getColumn(column).getInt64();
    }
    std::string text(int column) const override { return statement_.getColumn(column).getString(); }
    std::string blob(int column) const override {
        const auto value = statement_.getColumn(column);
        return std::string(static_cast<const char*>(value.getBlob()),
                           static_cast<std::size_t>(value.getBytes()));
    }

private:
    // SQLiteCpp's accessors are not const, though reading a column changes nothing.
    mutable SQLite::Statement statement_;
};

class SqliteSession final : public Session {
public:
    explicit SqliteSession(const std::filesystem::path& file)
        : sql_(guarded([&] {
              return SQLite::Database(
                  file.string(),
                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX,
                  busy_timeout_ms);
          })) {
        // WAL lets readers and one writer work at once, also across processes. NORMAL
        // synchronisation keeps every committed transaction across a crash of the process.
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = NORMAL");
        exec("PRAGMA foreign_keys = ON");
        // Reading through a memory map spares a system call per page, which the event tailer
        // and the workers would otherwise pay after every commit of another connection.
        exec("PRAGMA mmap_size = 268435456");
    }

    Engine engine() const override { return Engine::sqlite; }

    std::unique_ptr<StatementBackend> prepare(const std::string& sql) override {
        return std::make_unique<SqliteStatement>(sql_, sql);
    }

    void exec(const std::string& sql) override {
        guarded([&] { sql_.exec(sql); });
    }

    // IMMEDIATE takes the write lock at once, so a transaction never fails half-way on a
    // lock another process holds.
    void begin_write() override { exec("BEGIN IMMEDIATE"); }
    void begin_read() override { exec("BEGIN"); }
    void commit() override { exec("COMMIT"); }
    void rollback() noexcept override {
        if (!sqlite3_get_autocommit(sql_.getHandle())) {
            sqlite3_exec(sql_.getHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }

private:
    SQLite::Database sql_;
};

}  // namespace

std::optional<std::string> sqlite_integrity_report(const std::filesystem::path& file) {
    if (!std::filesystem::exists(file)) return "no database at " + file.string();
    try {
        // Read-write: after a crash SQLite first recovers the write-ahead log.
        SQLite::Database sql(file.string(), SQLite::OPEN_READWRITE);
        SQLite::Statement q(sql, "PRAGMA integrity_check");
        std::string report;
        while (q.executeStep()) report += q.getColumn(0).getString() + "\n";
        if (report == "ok\n") return std::nullopt;
        return report;
    } catch (const SQLite::Exception& error) {
        return "cannot read " + file.string() + ": " + error.what();
    }
}

std::unique_ptr<Session> open_sqlite(const std::filesystem::path& file) {
    return std::make_unique<SqliteSession>(file);
}

}  // namespace zephro::db
