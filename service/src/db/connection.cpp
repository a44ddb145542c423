#include "db/connection.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

namespace zephro::db {

namespace {

constexpr int busy_timeout_ms = 5000;

}  // namespace

std::filesystem::path database_file(const std::filesystem::path& data_dir) {
    return data_dir / "zephro.db";
}

Database::Database(std::filesystem::path file) : file_(std::move(file)) {}

void Database::set_commit_listener(std::function<void()> listener) {
    commit_listener_ = std::move(listener);
}

std::unique_ptr<Connection> Database::connect() {
    auto sql = std::make_unique<SQLite::Database>(
        file_.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX,
        busy_timeout_ms);
    // WAL lets readers and one writer work at once, also across processes. NORMAL
    // synchronisation keeps every committed transaction across a crash of the process.
    sql->exec("PRAGMA journal_mode = WAL");
    sql->exec("PRAGMA synchronous = NORMAL");
    sql->exec("PRAGMA foreign_keys = ON");
    // Reading through a memory map spares a system call per page, which the event tailer
    // and the workers would otherwise pay after every commit of another connection.
    sql->exec("PRAGMA mmap_size = 268435456");
    return std::make_unique<Connection>(*this, std::move(sql));
}

Connection::Connection(Database& database, std::unique_ptr<SQLite::Database> sql)
    : database_(database), sql_(std::move(sql)) {}

void Connection::commit(WriteTx& tx, std::unique_lock<std::mutex>& lock) {
    sql_->exec("COMMIT");
    lock.unlock();
    if (tx.published() && database_.commit_listener_) database_.commit_listener_();
}

void Connection::rollback() noexcept {
    if (!sqlite3_get_autocommit(sql_->getHandle())) {
        sqlite3_exec(sql_->getHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

bool is_busy_error(const std::exception& error) {
    const auto* sqlite_error = dynamic_cast<const SQLite::Exception*>(&error);
    if (!sqlite_error) return false;
    const int code = sqlite_error->getErrorCode() & 0xFF;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

}  // namespace zephro::db
