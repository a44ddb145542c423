/*
 * Enforces moderation rules: who may act on whom by rank, refusals for timed-out and banned
 * members, and the UTC time text used in those refusals. Ban state is read from the bans table.
 * Time-out state comes from the RoomAccess the caller already holds.
 */
#include "domain/moderation.h"

#include "common/api_error.h"
#include "common/clock.h"
#include "db/statement.h"
#include "domain/ranks.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace zephro {

void check_may_act_on(const std::string& actor_id, const std::string& actor_rank,
                      const std::string& target_id, const std::string& target_rank) {
    // Checks run in this order, so acting on oneself is refused even for the owner. Ranks compare
    // as numbers: a moderator (2) acting on another moderator (2) fails because 2 <= 2, while the
    // owner (3) acting on a moderator passes.
    if (actor_id == target_id) throw ApiError(403, "Нельзя применить это к себе");
    if (target_rank == "owner") throw ApiError(403, "Нельзя применить это к владельцу сервера");
    if (rank_value(actor_rank) <= rank_value(target_rank)) {
        throw ApiError(403, "Модератор не может применить это к другому модератору");
    }
}

Membership require_target_member(db::Session& sql, const std::string& server_id,
                                 const std::string& user_id) {
    auto membership = find_membership(sql, server_id, user_id);
    if (!membership) throw ApiError(404, "Участник не найден на этом сервере");
    return std::move(*membership);
}

bool timed_out(std::int64_t timeout_until, std::int64_t now) { return timeout_until > now; }

std::string timeout_notice(std::int64_t timeout_until, std::int64_t now) {
    // Rounds the remaining time up to whole minutes and never shows less than 1: with 90,000 ms
    // left, (90000 + 59999) / 60000 = 2.
    const std::int64_t minutes = std::max<std::int64_t>(1, (timeout_until - now + 59999) / 60000);
    return "Вы в тайм-ауте на этом сервере до " + format_utc(timeout_until) + " (ещё " +
           std::to_string(minutes) + " мин.)";
}

void refuse_if_timed_out(const RoomAccess& room) {
    const std::int64_t now = now_ms();
    // Only rooms with a channel set are checked.
    if (room.channel && timed_out(room.timeout_until, now)) {
        throw ApiError(403, timeout_notice(room.timeout_until, now));
    }
}

std::optional<std::int64_t> active_ban(db::Session& sql, const std::string& server_id,
                                       const std::string& user_id) {
    // expires_at 0 marks a permanent ban, so it matches alongside bans that end after now; when
    // several rows match, the first row returned decides.
    db::Statement q(sql,
                    "SELECT expires_at FROM bans WHERE server_id = ? AND user_id = ? AND "
                    "(expires_at = 0 OR expires_at > ?)");
    q.bind(1, server_id);
    q.bind(2, user_id);
    q.bind(3, now_ms());
    if (!q.executeStep()) return std::nullopt;
    return q.getColumn(0).getInt64();
}

void refuse_if_banned(db::Session& sql, const std::string& server_id, const std::string& user_id) {
    const auto expires_at = active_ban(sql, server_id, user_id);
    if (!expires_at) return;
    throw ApiError(403, *expires_at == 0
                            ? "Вы забанены на этом сервере навсегда"
                            : "Вы забанены на этом сервере до " + format_utc(*expires_at));
}

std::string format_utc(std::int64_t ms) {
    // Milliseconds are truncated to whole seconds and broken down in UTC, so 0 ms formats as
    // 01.01.1970 00:00 UTC.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d UTC", parts.tm_mday,
                  parts.tm_mon + 1, parts.tm_year + 1900, parts.tm_hour, parts.tm_min);
    return text;
}

}  // namespace zephro
