#include "auth/token_store.h"

#include "auth/tokens.h"
#include "common/clock.h"
#include "common/ids.h"

#include <SQLiteCpp/Statement.h>

namespace zephro::auth {

std::string issue_token(SQLite::Database& sql, const std::string& user_id) {
    std::string token = new_token();
    const std::string digest = token_digest(token);
    SQLite::Statement insert(sql,
                             "INSERT INTO tokens (hash, user_id, created_at) VALUES (?, ?, ?)");
    insert.bind(1, digest.data(), static_cast<int>(digest.size()));
    insert.bind(2, user_id);
    insert.bind(3, now_ms());
    insert.exec();
    return token;
}

std::optional<std::string> user_for_token(SQLite::Database& sql, const std::string& token) {
    const std::string digest = token_digest(token);
    SQLite::Statement q(sql, "SELECT user_id FROM tokens WHERE hash = ?");
    q.bind(1, digest.data(), static_cast<int>(digest.size()));
    if (!q.executeStep()) return std::nullopt;
    return q.getColumn(0).getString();
}

}  // namespace zephro::auth
