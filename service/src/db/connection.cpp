#include "db/connection.h"

#include "db/postgres_session.h"
#include "db/sqlite_session.h"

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
    auto session = location_.is_postgresql() ? open_postgresql(location_.postgresql_url)
                                             : open_sqlite(location_.sqlite_file);
    return std::make_unique<Connection>(*this, std::move(session));
}

Connection::Connection(Database& database, std::unique_ptr<Session> session)
    : database_(database), session_(std::move(session)) {}

void Connection::commit(WriteTx& tx, std::unique_lock<std::mutex>& lock) {
    if (tx.published()) session_->announce_events();
    session_->commit();
    lock.unlock();
    if (tx.published() && database_.commit_listener_) database_.commit_listener_();
}

bool is_busy_error(const std::exception& error) {
    const auto* failure = dynamic_cast<const Error*>(&error);
    return failure && failure->kind() == Error::Kind::busy;
}

}  // namespace zephro::db
