// Servers the user belongs to: listing, creating, editing, deleting and leaving.
#include "domain/servers.h"
#include "api/routes.h"
#include "common/api_error.h"
#include "common/clock.h"
#include "common/ids.h"
#include "db/statement.h"
#include "domain/access.h"
#include "domain/images.h"
#include "domain/server_log.h"
#include "domain/validation.h"

namespace zephro::api {

namespace {

// Caps the channels a creation request may ask for; the check is in initial_channels.
constexpr std::size_t max_initial_channels = 50;

// Holds a channel's name and type after validation, in the order they were requested.
struct ChannelSpec {
    std::string name;
    std::string type;
};

// The channels a new server starts with: those asked for, else one text and one voice.
std::vector<ChannelSpec> initial_channels(const JsonReader& body) {
    // An absent or null "channels" field gives the two defaults. An empty array passes on to the
    // loop and gives a server with no channels.
    const auto it = body.json().find("channels");
    if (it == body.json().end() || it->is_null()) {
        return {{"общий", "text"}, {"Голосовой", "voice"}};
    }
    // Anything that is not an array, or an array over 50 entries, is 400.
    if (!it->is_array() || it->size() > max_initial_channels) {
        throw ApiError(400, "Поле «channels» должно быть списком из не более чем " +
                                std::to_string(max_initial_channels) + " каналов");
    }
    std::vector<ChannelSpec> specs;
    for (const auto& entry : *it) {
        if (!entry.is_object()) throw ApiError(400, "Каждый канал должен быть объектом");
        // Each entry must be an object. The name goes through validated_name, and a missing type
        // becomes "text" before validated_channel_type.
        const JsonReader channel(entry);
        specs.push_back({validated_name(channel.required_string("name"), "Название канала"),
                         validated_channel_type(channel.optional_string("type").value_or("text"))});
    }
    return specs;
}

// Lists the caller's memberships in join order, with server_id ordering equal times. The member's
// role from each row is passed to server_json.
http::Response list_servers(Ctx& ctx) {
    auto& sql = ctx.db.sql();
    return ctx.db.read([&](db::Session&) {
        db::Statement q(sql,
                        "SELECT server_id, role FROM members WHERE user_id = ? "
                        "ORDER BY joined_at, server_id");
        q.bind(1, ctx.me.id);
        Json servers = Json::array();
        while (q.executeStep()) {
            // A membership whose server no longer resolves is skipped instead of failing the list.
            if (const auto server = find_server(sql, q.getColumn(0).getString())) {
                servers.push_back(server_json(sql, *server, q.getColumn(1).getString()));
            }
        }
        return http::Response::json(200, Json{{"servers", std::move(servers)}});
    });
}

http::Response create_server(Ctx& ctx) {
    const auto body = ctx.body();
    const std::string name = validated_name(body.required_string("name"), "Название сервера");
    // A missing icon becomes an empty string before stored_icon sees it.
    const std::string icon = body.optional_string("icon").value_or("");
    const auto channels = initial_channels(body);
    return ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        // The banner starts empty and the caller becomes owner_id.
        const ServerRecord server{new_id(), name, stored_icon(tx, ctx.env.images, icon), "",
                                  ctx.me.id};
        db::Statement insert(sql,
                             "INSERT INTO servers (id, name, icon, owner_id, created_at) "
                             "VALUES (?, ?, ?, ?, ?)");
        insert.bind(1, server.id);
        insert.bind(2, server.name);
        insert.bind(3, server.icon);
        insert.bind(4, server.owner_id);
        insert.bind(5, now_ms());
        insert.exec();
        // The creator joins as "owner" in the same transaction, then channels are created in the
        // requested order.
        add_member(sql, server.id, ctx.me.id, "owner");
        for (const auto& channel : channels)
            create_channel(sql, server.id, channel.name, channel.type);
        // Only the creator is told, as they are the sole member so far.
        announce_servers_changed(tx, ctx.env.events, {ctx.me.id}, server.id);
        return http::Response::json(200, Json{{"server", server_json(sql, server, "owner")}});
    });
}

http::Response update_server(Ctx& ctx) {
    const auto body = ctx.body();
    // The name is required on every update, even when unchanged. icon and banner stay optional and
    // keep their stored values when absent.
    const std::string name = validated_name(body.required_string("name"), "Название сервера");
    const auto icon = body.optional_string("icon");
    const auto banner = body.optional_string("banner");
    return ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        auto access = require_rank(sql, ctx.param("server"), ctx.me.id, "owner");
        ServerRecord& server = access.server;
        // A log entry is written only when the name actually differs, recording the old name and
        // "→ " plus the new one.
        if (server.name != name) {
            append_log(sql, server.id, ctx.me.id, {"server_rename", server.name, "→ " + name});
        }
        server.name = name;
        if (icon) server.icon = stored_icon(tx, ctx.env.images, *icon);
        if (banner) server.banner = stored_image(tx, ctx.env.images, *banner, "Баннер");
        db::Statement update(sql, "UPDATE servers SET name = ?, icon = ?, banner = ? WHERE id = ?");
        update.bind(1, server.name);
        update.bind(2, server.icon);
        update.bind(3, server.banner);
        update.bind(4, server.id);
        update.exec();
        // All members are told, with the server id, and the reply carries the caller's own role.
        announce_servers_changed(tx, ctx.env.events, server_member_ids(sql, server.id), server.id);
        return http::Response::json(200, Json{{"server", server_json(sql, server, access.role)}});
    });
}

http::Response delete_server(Ctx& ctx) {
    ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        const auto access = require_rank(sql, ctx.param("server"), ctx.me.id, "owner");
        // Member ids are gathered before anything is deleted, so the closing announcement still
        // reaches them.
        const auto members = server_member_ids(sql, access.server.id);
        for (const auto& channel : server_channels(sql, access.server.id)) {
            // Each channel is removed through delete_channel with the event log before the server
            // row goes.
            delete_channel(tx, ctx.env.events, channel.id);
        }
        db::Statement remove(sql, "DELETE FROM servers WHERE id = ?");
        remove.bind(1, access.server.id);
        remove.exec();
        // std::nullopt as the server id, as the server no longer exists.
        announce_servers_changed(tx, ctx.env.events, members, std::nullopt);
    });
    return http::Response::ok();
}

http::Response leave_server(Ctx& ctx) {
    ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        const auto access = require_member(sql, ctx.param("server"), ctx.me.id);
        // The owner is refused with 400 and can only delete the server.
        if (access.role == "owner") {
            throw ApiError(400, "Владелец не может покинуть сервер — его можно только удалить");
        }
        remove_member(tx, ctx.env.events, access.server.id, ctx.me.id);
        // The remaining members, read after the removal, get the server id, while the leaver gets
        // std::nullopt.
        announce_servers_changed(tx, ctx.env.events, server_member_ids(sql, access.server.id),
                                 access.server.id);
        announce_servers_changed(tx, ctx.env.events, {ctx.me.id}, std::nullopt);
    });
    return http::Response::ok();
}

}  // namespace

// Only create and update take picture-sized bodies, since they may carry an icon or banner.
void add_server_routes(Routes& routes) {
    routes.signed_in("GET", "/api/servers", list_servers);
    routes.signed_in("POST", "/api/servers", create_server, BodySize::pictures);
    routes.signed_in("PATCH", "/api/servers/{server}", update_server, BodySize::pictures);
    routes.signed_in("DELETE", "/api/servers/{server}", delete_server);
    routes.signed_in("POST", "/api/servers/{server}/leave", leave_server);
}

}  // namespace zephro::api
