#pragma once

#include "db/statement.h"
#include "domain/access.h"

#include <cstdint>
#include <string>

namespace zephro {

// Who may act on whom: nobody on themself or on the owner, and only on a member of a lower
// rank. So the owner acts on moderators and members, a moderator on members only (never on
// another moderator). Throws ApiError (403) with the reason.
void check_may_act_on(const std::string& actor_id, const std::string& actor_rank,
                      const std::string& target_id, const std::string& target_rank);

// The member of the server the moderation route names; 404 when the user is not one.
Membership require_target_member(db::Session& sql, const std::string& server_id,
                                 const std::string& user_id);

constexpr std::int64_t max_timeout_minutes = 28 * 24 * 60;
constexpr std::int64_t max_ban_hours = 10 * 365 * 24;

// A time-out that has not ended yet.
bool timed_out(std::int64_t timeout_until, std::int64_t now);
// The refusal a timed-out member gets, saying until when: "Вы в тайм-ауте на этом сервере до
// 05.03.2025 14:35 UTC (ещё 10 мин.)".
std::string timeout_notice(std::int64_t timeout_until, std::int64_t now);
// Throws ApiError (403) with the notice while the user is timed out in the room's server.
void refuse_if_timed_out(const RoomAccess& room);

// The ban of the user on the server that is still in force, if any: its end (0 = for ever).
std::optional<std::int64_t> active_ban(db::Session& sql, const std::string& server_id,
                                       const std::string& user_id);
// Throws ApiError (403) while the user is banned from the server.
void refuse_if_banned(db::Session& sql, const std::string& server_id, const std::string& user_id);

// "05.03.2025 14:35 UTC"
std::string format_utc(std::int64_t ms);

}  // namespace zephro
