// Channels of a server: adding, renaming with permissions and slow mode, deleting. Moderators
// and the owner manage channels.
#include "api/routes.h"
#include "common/api_error.h"
#include "common/text.h"
#include "db/statement.h"
#include "domain/access.h"
#include "domain/ranks.h"
#include "domain/server_log.h"
#include "domain/servers.h"
#include "domain/validation.h"
#include "domain/voice.h"

namespace zephro::api {

namespace {

// Upper bound for slow mode: six hours, or 21600 seconds.
constexpr std::int64_t max_slowmode_seconds = 6 * 60 * 60;

// Returns the body's value for a rank field, or the current value when the key is absent; a value
// that is present but not a rank name is refused with 400.
std::string rank_field(const JsonReader& body, const char* key, const std::string& current) {
    const auto value = body.optional_string(key);
    if (!value) return current;
    if (!is_rank_name(*value)) {
        throw ApiError(
            400, std::string("Поле «") + key + "» должно быть «member», «moderator» или «owner»");
    }
    return *value;
}

// Loads the channel named in the path and requires moderator rank in its server; the 404 check
// comes first, so a missing channel is reported as missing whatever the caller's rank.
ChannelRecord channel_for_management(db::Session& sql, const Ctx& ctx) {
    auto channel = find_channel(sql, ctx.param("channel"));
    if (!channel) throw ApiError(404, "Канал не найден");
    require_rank(sql, channel->server_id, ctx.me.id, "moderator");
    return std::move(*channel);
}

http::Response add_channel(Ctx& ctx) {
    const auto body = ctx.body();
    // Name and type are validated before any database write begins, so malformed input is refused
    // without opening a transaction.
    const std::string name = validated_name(body.required_string("name"), "Название канала");
    const std::string type = validated_channel_type(body.required_string("type"));
    return ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        // The rank check runs inside the same transaction as the insert, so the permission it
        // confirms holds for the write it guards.
        const auto access = require_rank(sql, ctx.param("server"), ctx.me.id, "moderator");
        const auto channel = create_channel(sql, access.server.id, name, type);
        append_log(sql, access.server.id, ctx.me.id, {"channel_create", name, ""});
        announce_servers_changed(tx, ctx.env.events, server_member_ids(sql, access.server.id),
                                 access.server.id);
        return http::Response::json(200, Json{{"channel", channel_json(channel)}});
    });
}

// A blank name leaves the name as it is: the client changes permissions with an empty name.
http::Response update_channel(Ctx& ctx) {
    const auto body = ctx.body();
    const auto name = body.optional_string("name");
    const auto slowmode = body.optional_integer("slowmode");
    // The range is checked before the transaction: 0 and 21600 pass, while -1 and 21601 are
    // refused.
    if (slowmode && (*slowmode < 0 || *slowmode > max_slowmode_seconds)) {
        throw ApiError(
            400, "Медленный режим — от 0 до " + std::to_string(max_slowmode_seconds) + " секунд");
    }
    return ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        ChannelRecord channel = channel_for_management(sql, ctx);
        // A name that trims to empty is skipped, so only the other fields change.
        if (name && !trim(*name).empty()) {
            const std::string new_name = validated_name(*name, "Название канала");
            // The rename is logged only when the validated name differs from the stored one.
            if (new_name != channel.name) {
                append_log(sql, channel.server_id, ctx.me.id,
                           {"channel_rename", channel.name, "→ " + new_name});
            }
            channel.name = new_name;
        }
        // Absent fields keep their stored values, so the UPDATE always writes all four columns,
        // with new or current values.
        channel.write_role = rank_field(body, "write_role", channel.write_role);
        // The previous speak role is kept to learn afterwards whether the requirement was raised.
        const std::string old_speak_role = channel.speak_role;
        channel.speak_role = rank_field(body, "speak_role", channel.speak_role);
        if (slowmode) channel.slowmode = *slowmode;
        db::Statement update(sql,
                             "UPDATE channels SET name = ?, write_role = ?, speak_role = ?, "
                             "slowmode = ? WHERE id = ?");
        update.bind(1, channel.name);
        update.bind(2, channel.write_role);
        update.bind(3, channel.speak_role);
        update.bind(4, channel.slowmode);
        update.bind(5, channel.id);
        update.exec();
        // When the old speak rank is not at least the new one, the requirement went up, so voice
        // is ended for those now below it; for example, member to moderator triggers this,
        // moderator to member does not.
        if (channel.type == "voice" && !rank_at_least(old_speak_role, channel.speak_role)) {
            end_voice_below_speak_rank(tx, ctx.env.events, channel);
        }
        // Every member of the server is told, since the channel list they hold has changed.
        announce_servers_changed(tx, ctx.env.events, server_member_ids(sql, channel.server_id),
                                 channel.server_id);
        return http::Response::json(200, Json{{"channel", channel_json(channel)}});
    });
}

http::Response remove_channel(Ctx& ctx) {
    ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        // The record loaded before deletion supplies the name and server that the log entry and
        // the announcement need afterwards.
        const ChannelRecord channel = channel_for_management(sql, ctx);
        delete_channel(tx, ctx.env.events, channel.id);
        append_log(sql, channel.server_id, ctx.me.id, {"channel_delete", channel.name, ""});
        announce_servers_changed(tx, ctx.env.events, server_member_ids(sql, channel.server_id),
                                 channel.server_id);
    });
    return http::Response::ok();
}

}  // namespace

// Creation is addressed by server; update and delete by channel id alone, with the server taken
// from the channel record.
void add_channel_routes(Routes& routes) {
    routes.signed_in("POST", "/api/servers/{server}/channels", add_channel);
    routes.signed_in("PATCH", "/api/channels/{channel}", update_channel);
    routes.signed_in("DELETE", "/api/channels/{channel}", remove_channel);
}

}  // namespace zephro::api
