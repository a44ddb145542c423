// Message history of any room the user may read: a server channel or a direct-message room.
#include "domain/messages.h"
#include "api/routes.h"
#include "common/api_error.h"
#include "domain/access.h"

#include <charconv>

namespace zephro::api {

namespace {

// Reads "limit": absent, empty or 0 gives default_history_page, and anything above
// max_history_page is cut down to it. Text such as "abc", "-1" or "10x" gives 400.
std::int64_t page_size(const std::map<std::string, std::string>& query) {
    const auto it = query.find("limit");
    if (it == query.end() || it->second.empty()) return default_history_page;
    std::int64_t limit = 0;
    const auto& text = it->second;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), limit);
    // from_chars must consume the whole text, hence the end check. A number too large for int64
    // sets ec and also gives 400.
    if (ec != std::errc() || end != text.data() + text.size() || limit < 0) {
        throw ApiError(400, "Параметр «limit» должен быть неотрицательным целым числом");
    }
    if (limit == 0) return default_history_page;
    return std::min(limit, max_history_page);
}

http::Response get_messages(Ctx& ctx) {
    const auto query = ctx.call.query();
    const auto room = query.find("room_id");
    if (room == query.end() || room->second.empty()) {
        throw ApiError(400, "Параметр «room_id» обязателен");
    }
    const std::int64_t limit = page_size(query);
    std::optional<std::string> before;
    // An empty "before" counts as absent, so the request is for the first page.
    if (const auto it = query.find("before"); it != query.end() && !it->second.empty()) {
        before = it->second;
    }
    return ctx.db.read([&](db::Session& sql) {
        // Access is checked before history is read, so a refusal stops the request before any
        // message is loaded.
        require_room_access(sql, room->second, ctx.me.id);
        auto page = history_page(sql, room->second, ctx.me.id, limit, before);
        return http::Response::json(
            200, Json{{"messages", std::move(page.messages)}, {"has_more", page.has_more}});
    });
}

}  // namespace

void add_message_routes(Routes& routes) { routes.signed_in("GET", "/api/messages", get_messages); }

}  // namespace zephro::api
