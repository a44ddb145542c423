// Friends and friend requests. Both sides of a friendship are stored; every change tells the
// users concerned with "FriendsChanged" carrying their own id, so their clients refresh.
#include "api/routes.h"
#include "common/api_error.h"
#include "common/clock.h"
#include "db/statement.h"
#include "domain/access.h"

namespace zephro::api {

namespace {

// Runs a query that yields one user id per row and returns their friend JSON in row order; ids
// with no user record are skipped rather than failing the list. Each row costs a further user
// lookup.
Json users_listed_by(db::Session& sql, const char* query, const std::string& user_id) {
    db::Statement q(sql, query);
    q.bind(1, user_id);
    Json list = Json::array();
    while (q.executeStep()) {
        if (const auto user = find_user(sql, q.getColumn(0).getString())) {
            list.push_back(friend_json(*user));
        }
    }
    return list;
}

// True when a request from the first user to the second exists; the direction matters.
bool has_request(db::Session& sql, const std::string& from, const std::string& to) {
    db::Statement q(sql, "SELECT 1 FROM friend_requests WHERE from_id = ? AND to_id = ?");
    q.bind(1, from);
    q.bind(2, to);
    return q.executeStep();
}

// Runs a statement with two string parameters, bound in order, and reads no rows.
void run(db::Session& sql, const char* statement, const std::string& a, const std::string& b) {
    db::Statement q(sql, statement);
    q.bind(1, a);
    q.bind(2, b);
    q.exec();
}

// The numbered parameters ?1 and ?2 let one pair of bindings match both directions.
void delete_requests_between(db::Session& sql, const std::string& a, const std::string& b) {
    run(sql,
        "DELETE FROM friend_requests WHERE (from_id = ?1 AND to_id = ?2) OR "
        "(from_id = ?2 AND to_id = ?1)",
        a, b);
}

void make_friends(db::Session& sql, const std::string& a, const std::string& b) {
    // Both directions are inserted; ON CONFLICT DO NOTHING makes a row that already exists
    // harmless, so rerunning this is harmless too.
    for (const auto& [one, other] : {std::pair{a, b}, std::pair{b, a}}) {
        db::Statement insert(sql,
                             "INSERT INTO friendships (user_id, friend_id, created_at) "
                             "VALUES (?, ?, ?) ON CONFLICT DO NOTHING");
        insert.bind(1, one);
        insert.bind(2, other);
        insert.bind(3, now_ms());
        insert.exec();
    }
    // Requests in either direction are cleared once the two are friends, so neither side keeps a
    // stale request.
    delete_requests_between(sql, a, b);
}

void tell_friends_changed(db::WriteTx& tx, const ApiEnv& env,
                          std::initializer_list<std::string> users) {
    for (const auto& user : users) {
        // Each user gets a separate event addressed only to them and carrying their own id.
        env.events.publish(tx, {user}, Json{{"type", "FriendsChanged"}, {"user_id", user}});
    }
}

// Refuses the caller's own id with 400 and an unknown user with 404; the lookup reads outside the
// write transaction that follows.
const std::string& other_user(Ctx& ctx) {
    const std::string& other = ctx.param("user");
    if (other == ctx.me.id) throw ApiError(400, "Нельзя добавить самого себя");
    if (!find_user(ctx.db.sql(), other)) throw ApiError(404, "Пользователь не найден");
    return other;
}

http::Response send_request(Ctx& ctx) {
    const std::string& other = other_user(ctx);
    ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        // Already friends: nothing changes and nobody is told, so repeating the call is harmless.
        if (are_friends(sql, ctx.me.id, other)) return;
        // Asking someone who already asked us makes the friendship at once.
        if (has_request(sql, other, ctx.me.id)) {
            make_friends(sql, ctx.me.id, other);
            tell_friends_changed(tx, ctx.env, {ctx.me.id, other});
            return;
        }
        // A repeated request changes nothing and sends no second event.
        if (has_request(sql, ctx.me.id, other)) return;
        db::Statement insert(
            sql, "INSERT INTO friend_requests (from_id, to_id, created_at) VALUES (?, ?, ?)");
        insert.bind(1, ctx.me.id);
        insert.bind(2, other);
        insert.bind(3, now_ms());
        insert.exec();
        // Only the recipient is told of a new request.
        tell_friends_changed(tx, ctx.env, {other});
    });
    return http::Response::ok();
}

http::Response accept_request(Ctx& ctx) {
    const std::string& other = other_user(ctx);
    ctx.db.write([&](db::WriteTx& tx) {
        // Accepting needs a request from the other user to the caller; a request the caller sent
        // cannot be accepted by the caller.
        if (!has_request(tx.sql(), other, ctx.me.id)) {
            throw ApiError(404, "Запрос в друзья не найден");
        }
        make_friends(tx.sql(), ctx.me.id, other);
        tell_friends_changed(tx, ctx.env, {ctx.me.id, other});
    });
    return http::Response::ok();
}

http::Response decline_request(Ctx& ctx) {
    const std::string& other = other_user(ctx);
    ctx.db.write([&](db::WriteTx& tx) {
        if (!has_request(tx.sql(), other, ctx.me.id)) {
            throw ApiError(404, "Запрос в друзья не найден");
        }
        run(tx.sql(), "DELETE FROM friend_requests WHERE from_id = ? AND to_id = ?", other,
            ctx.me.id);
        // Declining changes only the caller's list, so only the caller is told.
        tell_friends_changed(tx, ctx.env, {ctx.me.id});
    });
    return http::Response::ok();
}

http::Response remove_friend(Ctx& ctx) {
    // Unlike the request routes, the user need not exist; a missing friendship gives 404 either
    // way.
    const std::string& other = ctx.param("user");
    ctx.db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        if (!are_friends(sql, ctx.me.id, other)) throw ApiError(404, "Пользователь не в друзьях");
        // Removes both rows of the friendship in one statement.
        run(sql,
            "DELETE FROM friendships WHERE (user_id = ?1 AND friend_id = ?2) OR "
            "(user_id = ?2 AND friend_id = ?1)",
            ctx.me.id, other);
        tell_friends_changed(tx, ctx.env, {ctx.me.id, other});
    });
    return http::Response::ok();
}

}  // namespace

void add_friend_routes(Routes& routes) {
    routes.signed_in("GET", "/api/friends", [](Ctx& ctx) {
        // Both lists are ordered by creation time, with the id breaking ties so the order is
        // stable.
        return http::Response::json(
            200, Json{{"friends", users_listed_by(ctx.db.sql(),
                                                  "SELECT friend_id FROM friendships WHERE "
                                                  "user_id = ? ORDER BY created_at, friend_id",
                                                  ctx.me.id)}});
    });
    routes.signed_in("GET", "/api/friend-requests", [](Ctx& ctx) {
        return http::Response::json(
            200, Json{{"requests", users_listed_by(ctx.db.sql(),
                                                   "SELECT from_id FROM friend_requests WHERE "
                                                   "to_id = ? ORDER BY created_at, from_id",
                                                   ctx.me.id)}});
    });
    routes.signed_in("POST", "/api/users/{user}/friend-request", send_request);
    routes.signed_in("POST", "/api/users/{user}/friend-request/accept", accept_request);
    routes.signed_in("POST", "/api/users/{user}/friend-request/decline", decline_request);
    routes.signed_in("DELETE", "/api/friends/{user}", remove_friend);
}

}  // namespace zephro::api
