// Profiles: looking users up, searching by nickname and editing one's own profile.
#include "api/routes.h"
#include "common/api_error.h"
#include "common/text.h"
#include "db/statement.h"
#include "domain/images.h"
#include "domain/presence.h"
#include "domain/validation.h"

namespace zephro::api {

namespace {

constexpr std::size_t max_search_results = 20;
constexpr std::size_t max_frame_id_length = 32;

Json profile_json(db::Session& sql, const UserRecord& user) {
    const auto presence = visible_presence(user, is_online(sql, user.id));
    Json json = user_json(user);
    json["createdAt"] = user.created_at;
    json["status"] = presence.status;
    json["activity"] = presence.activity;
    return json;
}

http::Response search(Ctx& ctx) {
    const auto query = ctx.call.query();
    const auto nickname = query.find("nickname");
    const std::string wanted =
        nickname == query.end() ? std::string() : fold_case(trim(nickname->second));
    if (wanted.empty()) throw ApiError(400, "Укажите ник для поиска");
    db::Statement q(ctx.db.sql(),
                    "SELECT id FROM users WHERE nickname_key = ? ORDER BY created_at LIMIT ?");
    q.bind(1, wanted);
    q.bind(2, static_cast<std::int64_t>(max_search_results));
    Json users = Json::array();
    while (q.executeStep()) {
        users.push_back(user_json(*find_user(ctx.db.sql(), q.getColumn(0).getString())));
    }
    return http::Response::json(200, Json{{"users", std::move(users)}});
}

http::Response update_profile(Ctx& ctx) {
    if (ctx.param("user") != ctx.me.id) {
        throw ApiError(403, "Изменять можно только свой профиль");
    }
    const auto body = ctx.body();
    const auto nickname = body.optional_string("nickname");
    const auto avatar = body.optional_string("avatar");
    const auto frame = body.optional_string("avatar_frame");
    const auto banner = body.optional_string("banner");
    UserRecord changed = ctx.me;
    if (nickname) changed.nickname = validated_nickname(*nickname);
    if (frame) {
        if (frame->size() > max_frame_id_length) throw ApiError(400, "Неизвестная рамка аватара");
        changed.avatar_frame = *frame;
    }
    return ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        if (avatar) changed.avatar = stored_image(tx, ctx.env.images, *avatar, "Аватар");
        if (banner) changed.banner = stored_image(tx, ctx.env.images, *banner, "Баннер");
        db::Statement update(sql,
                             "UPDATE users SET nickname = ?, nickname_key = ?, avatar = ?, "
                             "avatar_frame = ?, banner = ? WHERE id = ?");
        update.bind(1, changed.nickname);
        update.bind(2, fold_case(changed.nickname));
        update.bind(3, changed.avatar);
        update.bind(4, changed.avatar_frame);
        update.bind(5, changed.banner);
        update.bind(6, changed.id);
        update.exec();
        const bool seen_changed = changed.nickname != ctx.me.nickname ||
                                  changed.avatar != ctx.me.avatar ||
                                  changed.avatar_frame != ctx.me.avatar_frame;
        if (seen_changed) {
            auto audience = presence_audience(sql, changed.id);
            audience.push_back(changed.id);  // the user's other devices
            ctx.env.events.publish(tx, audience,
                                   Json{{"type", "UserProfileChanged"},
                                        {"user_id", changed.id},
                                        {"name", changed.nickname},
                                        {"avatar", changed.avatar},
                                        {"avatar_frame", changed.avatar_frame}});
        }
        return http::Response::json(200, Json{{"user", user_json(changed)}});
    });
}

}  // namespace

void add_user_routes(Routes& routes) {
    routes.signed_in("GET", "/api/users/search", search);
    routes.signed_in("GET", "/api/users/{user}", [](Ctx& ctx) {
        const auto user = find_user(ctx.db.sql(), ctx.param("user"));
        if (!user) throw ApiError(404, "Пользователь не найден");
        return http::Response::json(200, Json{{"user", profile_json(ctx.db.sql(), *user)}});
    });
    routes.signed_in("PATCH", "/api/users/{user}", update_profile, BodySize::pictures);
}

}  // namespace zephro::api
