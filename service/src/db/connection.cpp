/*
 * Opens the service's database, SQLite or PostgreSQL, behind one Session interface and runs
 * transactions on it. Database picks the backend from its location and hands out Connections.
 * Every write transaction holds the Database's write mutex until commit, so one process writes one
 * transaction at a time. write_group packs several jobs into one transaction, with a savepoint per
 * job.
 */
#include "db/connection.h"

#include "db/postgres_session.h"
#include "db/sqlite_session.h"

#include <numeric>
#include <optional>
#include <regex>

namespace zephro::db {

std::filesystem::path database_file(const std::filesystem::path& data_dir) {
    return data_dir / "zephro.db";
}

bool is_postgresql_url(const std::string& text) {
    return text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0;
}

std::string DatabaseLocation::describe() const {
    if (!is_postgresql()) return sqlite_file.string();
    // "scheme://user:password@" loses the password.
    static const std::regex password(R"(^([a-z]+://[^:/@]*):[^@/]*@)");
    return std::regex_replace(postgresql_url, password, "$1:***@");
}

Database::Database(DatabaseLocation location) : location_(std::move(location)) {}

void Database::set_commit_listener(std::function<void()> listener) {
    commit_listener_ = std::move(listener);
}

std::unique_ptr<Connection> Database::connect() {
    // Each call opens a new session, so no two Connections share one.
    auto session = location_.is_postgresql() ? open_postgresql(location_.postgresql_url)
                                             : open_sqlite(location_.sqlite_file);
    return std::make_unique<Connection>(*this, std::move(session));
}

Connection::Connection(Database& database, std::unique_ptr<Session> session)
    : database_(database), session_(std::move(session)) {}

// Events are announced inside the transaction, before its commit. The mutex is released before the
// listener runs, so a listener that starts another write does not deadlock on it.
void Connection::commit(WriteTx& tx, std::unique_lock<std::mutex>& lock) {
    if (tx.published()) session_->announce_events();
    session_->commit();
    lock.unlock();
    if (tx.published() && database_.commit_listener_) database_.commit_listener_();
}

std::vector<std::exception_ptr> Connection::write_group(const std::vector<Job>& jobs) {
    std::vector<std::exception_ptr> failures(jobs.size());
    std::vector<std::size_t> pending(jobs.size());
    std::iota(pending.begin(), pending.end(), std::size_t{0});
    while (!pending.empty()) {
        std::unique_lock lock(database_.write_mutex_);
        // A fresh WriteTx for each attempt, so a publish noted by a rolled-back attempt is
        // forgotten.
        WriteTx tx(*session_);
        // A lone job needs no savepoint: its failure undoes the whole transaction anyway.
        const bool alone = pending.size() == 1;
        bool broken = false;
        try {
            session_->begin_write();
            for (const std::size_t i : pending) {
                if (!run_job(jobs[i], tx, alone, failures[i])) {
                    broken = true;
                    break;
                }
            }
            if (!broken) {
                commit(tx, lock);
                return failures;
            }
        } catch (...) {
            // The transaction could not begin or commit: none of its work is stored.
            session_->rollback();
            for (const std::size_t i : pending) {
                if (!failures[i]) failures[i] = std::current_exception();
            }
            return failures;
        }
        // A job ended the transaction. This attempt's work is undone, the failed jobs drop out,
        // and the rest run again, jobs that had succeeded included. run_job sets the failure
        // before returning false, so pending shrinks on every pass.
        session_->rollback();
        std::erase_if(pending, [&](std::size_t i) { return failures[i] != nullptr; });
    }
    return failures;
}

bool Connection::run_job(const Job& job, WriteTx& tx, bool alone, std::exception_ptr& failure) {
    if (!alone) session_->exec("SAVEPOINT job");
    try {
        job(tx);
        if (!alone) session_->exec("RELEASE job");
        return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (alone) return false;
    try {
        session_->exec("ROLLBACK TO job");
        session_->exec("RELEASE job");
        return true;
    } catch (...) {
        return false;  // the engine ended the transaction (a full disk, a lost connection)
    }
}

bool is_busy_error(const std::exception& error) {
    const auto* failure = dynamic_cast<const Error*>(&error);
    return failure && failure->kind() == Error::Kind::busy;
}

}  // namespace zephro::db
