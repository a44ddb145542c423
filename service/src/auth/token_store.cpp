/*
 * Stores sign-in tokens only as their SHA-256 digests, and issues, resolves, refreshes, revokes
 * and sweeps them. issue_token starts a row with created_at and last_used_at both set to now.
 * user_for_token finds the row by digest, treats an idle time longer than the lifetime as expired,
 * and rewrites last_used_at only when enough time has passed. revoke_token and
 * sweep_expired_tokens delete rows inside the caller's write transaction and publish EndedSessions
 * control messages through the event log in that same transaction, naming the deleted digests.
 */
#include "auth/token_store.h"

#include "auth/ended_sessions.h"
#include "auth/tokens.h"
#include "common/clock.h"
#include "common/ids.h"
#include "db/statement.h"

#include <algorithm>

namespace zephro::auth {

namespace {

// Digests named in one instruction to the processes; a sweep that finds more sends several.
constexpr std::ptrdiff_t digests_per_instruction = 512;

// Digests are raw bytes, so they are bound as blobs; every query on the hash column goes through
// here so stored and compared values have the same type.
void bind_digest(db::Statement& statement, int index, const std::string& digest) {
    statement.bind_blob(index, digest);
}

}  // namespace

std::string issue_token(db::Session& sql, const std::string& user_id) {
    std::string token = new_token();
    // Only this digest reaches the table; the plain token returned below is the only copy, and it
    // goes to the caller.
    const std::string digest = token_digest(token);
    const std::int64_t now = now_ms();
    db::Statement insert(
        sql, "INSERT INTO tokens (hash, user_id, created_at, last_used_at) VALUES (?, ?, ?, ?)");
    bind_digest(insert, 1, digest);
    insert.bind(2, user_id);
    // created_at and last_used_at start equal, so a fresh token's idle time is zero.
    insert.bind(3, now);
    insert.bind(4, now);
    insert.exec();
    return token;
}

std::optional<std::string> user_for_token(db::Connection& db, const std::string& token,
                                          std::chrono::milliseconds lifetime) {
    const std::string digest = token_digest(token);
    db::Statement q(db.sql(), "SELECT user_id, last_used_at FROM tokens WHERE hash = ?");
    bind_digest(q, 1, digest);
    if (!q.executeStep()) return std::nullopt;
    std::string user_id = q.getColumn(0).getString();
    const std::int64_t last_used = q.getColumn(1).getInt64();
    // The read statement is finished with before the write below touches the same row.
    q.reset();
    const std::int64_t now = now_ms();
    const std::int64_t idle = now - last_used;
    // An idle time exactly equal to the lifetime still passes; the sweep deletes only rows with
    // last_used_at before now minus lifetime, which is the same boundary.
    if (idle > lifetime.count()) return std::nullopt;
    // For example, a seven-day lifetime gives 604800000 / 720 = 840000 ms (14 minutes), so uses
    // closer together than that leave the row as it is.
    if (idle >= lifetime.count() / 720) {
        db.write([&](db::WriteTx& tx) {
            db::Statement touch(tx.sql(), "UPDATE tokens SET last_used_at = ? WHERE hash = ?");
            touch.bind(1, now);
            bind_digest(touch, 2, digest);
            touch.exec();
        });
    }
    return user_id;
}

void revoke_token(db::WriteTx& tx, const gateway::EventLog& events, const std::string& token) {
    const std::string digest = token_digest(token);
    db::Statement remove(tx.sql(), "DELETE FROM tokens WHERE hash = ?");
    bind_digest(remove, 1, digest);
    // exec returns the number of rows deleted, so the control message goes out only when the token
    // existed.
    if (remove.exec() > 0) events.publish_control(tx, EndedSessions{{digest}}.to_json());
}

void sweep_expired_tokens(db::WriteTx& tx, const gateway::EventLog& events,
                          std::chrono::milliseconds lifetime) {
    auto& sql = tx.sql();
    const std::int64_t oldest_kept = now_ms() - lifetime.count();
    // Digests are read before the delete, because deleted rows can no longer be listed; both
    // statements use the same cutoff inside one transaction.
    db::Statement expired(sql, "SELECT hash FROM tokens WHERE last_used_at < ?");
    expired.bind(1, oldest_kept);
    std::vector<std::string> digests;
    while (expired.executeStep()) digests.push_back(expired.getColumn(0).getBlob());
    if (digests.empty()) return;
    db::Statement remove(sql, "DELETE FROM tokens WHERE last_used_at < ?");
    remove.bind(1, oldest_kept);
    remove.exec();
    // Splits the digests into messages of at most digests_per_instruction each, so 1300 digests go
    // out as 512, 512 and 276.
    for (auto first = digests.begin(); first != digests.end();) {
        const auto last =
            first + std::min<std::ptrdiff_t>(digests.end() - first, digests_per_instruction);
        events.publish_control(tx, EndedSessions{{first, last}}.to_json());
        first = last;
    }
}

}  // namespace zephro::auth
