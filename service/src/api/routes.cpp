/*
 * Turns route registrations into router entries and turns thrown exceptions into HTTP error
 * replies. An open route runs its handler at once through guarded. A signed_in route hands the
 * call to the database worker pool through on_database, authenticates the bearer token there
 * against the database connection, and builds a Ctx for the handler. Exceptions on every path end
 * in current_error_reply, which maps them to status codes. body_limit reads the picture_routes_
 * table that signed_in fills, so routes must be registered before requests arrive.
 */
#include "api/routes.h"

#include "auth/token_store.h"
#include "auth/tokens.h"
#include "common/api_error.h"
#include "http/query.h"

#include <algorithm>
#include <iostream>

namespace zephro::api {

namespace {

// Throws 401 with one text for a missing header, and another when the token can't be parsed,
// user_for_token rejects it under session_lifetime, or its user no longer exists.
UserRecord authenticate(db::Connection& db, const std::string& authorization,
                        std::chrono::milliseconds session_lifetime) {
    if (authorization.empty()) throw ApiError(401, "Требуется вход");
    const auto token = auth::bearer_token(authorization);
    const auto user_id = token ? auth::user_for_token(db, *token, session_lifetime) : std::nullopt;
    auto user = user_id ? find_user(db.sql(), *user_id) : std::nullopt;
    if (!user) throw ApiError(401, "Сеанс недействителен, войдите снова");
    return std::move(*user);
}

}  // namespace

// parse_query gives an empty optional for a malformed string, which becomes 400.
std::map<std::string, std::string> Call::query() const {
    auto values = http::parse_query(request.query);
    if (!values) throw ApiError(400, "Некорректная строка запроса");
    return std::move(*values);
}

http::Response busy_reply() {
    return http::Response::error(503, "Сервер занят, повторите попытку");
}

// The bare throw rethrows the exception being handled, so this must only be called inside a catch
// block. RetryLater is tried before ApiError and is the only case that gets a Retry-After header.
http::Response current_error_reply() {
    try {
        throw;
    } catch (const RetryLater& error) {
        auto response = http::Response::error(error.status(), error.what());
        response.headers.emplace_back("Retry-After",
                                      std::to_string(std::max<long long>(1, error.wait().count())));
        return response;
    } catch (const ApiError& error) {
        return http::Response::error(error.status(), error.what());
    } catch (const std::exception& error) {
        // A busy database becomes 503. Anything else is logged to stderr and answered with a
        // generic 500 text, not error.what().
        if (db::is_busy_error(error)) return busy_reply();
        std::cerr << "zephro-service: request failed: " << error.what() << "\n";
        return http::Response::error(500, "Внутренняя ошибка сервера");
    }
}

http::Response guarded(const std::function<http::Response()>& fn) {
    try {
        return fn();
    } catch (...) {
        return current_error_reply();
    }
}

void Routes::open(const char* method, const char* pattern,
                  std::function<http::Response(const Call&)> handler) {
    // The Call is taken by value, and whatever guarded returns, success or error reply, is sent
    // once.
    router_.add(method, pattern, [handler = std::move(handler)](Call call) {
        call.reply(guarded([&] { return handler(call); }));
    });
}

void Routes::signed_in(const char* method, const char* pattern,
                       std::function<http::Response(Ctx&)> handler, BodySize body) {
    // Marks the route in picture_routes_ so body_limit can allow large bodies for it.
    if (body == BodySize::pictures) picture_routes_.add(method, pattern, true);
    router_.add(method, pattern, [this, handler = std::move(handler)](Call call) {
        // Authentication happens on the worker because it needs the database connection.
        // Exceptions from it or from the handler reach on_database's catch.
        on_database(std::move(call), [this, &handler](db::Connection& db, Call& call) {
            const UserRecord me =
                authenticate(db, call.request.authorization, env_.config.session_lifetime);
            Ctx ctx{db, env_, call, me};
            call.reply(handler(ctx));
        });
    });
}

std::size_t Routes::body_limit(const http::RequestHead& head) const {
    // The large limit needs both a bearer token in the head and a match in picture_routes_. The
    // token is only parsed here, not checked.
    const bool pictures = auth::bearer_token(head.authorization) &&
                          std::holds_alternative<http::Router<bool>::Match>(
                              picture_routes_.match(head.method, head.path));
    return pictures ? env_.config.max_body_bytes : env_.config.max_small_body_bytes;
}

void Routes::custom(const char* method, const char* pattern, Handler handler) {
    router_.add(method, pattern, std::move(handler));
}

void Routes::on_database(Call call, std::function<void(db::Connection&, Call&)> fn) {
    // reply is copied before call is moved into the task, so it is still usable when the pool
    // refuses the task.
    auto reply = call.reply;
    const bool queued =
        pool_.submit([call = std::move(call), fn = std::move(fn)](db::Connection& db) mutable {
            try {
                fn(db, call);
            } catch (...) {
                call.reply(current_error_reply());
            }
        });
    // When the queue is full, 503 is sent right away on the submitting thread.
    if (!queued) reply(busy_reply());
}

}  // namespace zephro::api
