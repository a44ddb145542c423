// Registration, sign-in and the signed-in user. Password hashing runs on the hasher's own
// threads; the database steps before and after it run on the database workers.
#include "api/routes.h"
#include "auth/token_store.h"
#include "auth/tokens.h"
#include "common/api_error.h"
#include "common/clock.h"
#include "common/ids.h"
#include "common/text.h"
#include "domain/validation.h"

#include <sodium.h>
#include "db/statement.h"

namespace zephro::api {

namespace {

const http::Response hashing_busy =
    http::Response::error(503, "Слишком много входов одновременно, повторите попытку");

http::Response signed_in_reply(db::Session& sql, const std::string& user_id) {
    const std::string token = auth::issue_token(sql, user_id);
    return http::Response::json(
        200, Json{{"token", token}, {"user", user_json(*find_user(sql, user_id))}});
}

// The request body holds the password in the clear: it is wiped once read.
void forget_body(Call& call) {
    sodium_memzero(call.request.body.data(), call.request.body.size());
    call.request.body.clear();
}

RetryLater too_many_sign_ins(std::chrono::seconds wait) {
    return RetryLater(wait, "Слишком много попыток входа, повторите через " +
                                std::to_string(wait.count()) + " с");
}

struct Registration {
    std::string nickname;
    std::string email;
    std::string password;
};

Registration read_registration(const Call& call) {
    const auto body = JsonReader::parse(call.request.body);
    Registration form{validated_nickname(body.required_string("nickname")),
                      validated_email(body.required_string("email")),
                      body.required_string("password")};
    check_password(form.password);
    return form;
}

http::Response create_account(db::Session& sql, const Registration& form,
                              const std::string& password_hash) {
    const std::string id = new_id();
    db::Statement insert(sql,
                         "INSERT INTO users (id, email, nickname, nickname_key, password_hash, "
                         "created_at) VALUES (?, ?, ?, ?, ?, ?)");
    insert.bind(1, id);
    insert.bind(2, form.email);
    insert.bind(3, form.nickname);
    insert.bind(4, fold_case(form.nickname));
    insert.bind(5, password_hash);
    insert.bind(6, now_ms());
    try {
        insert.exec();
    } catch (const db::Error& error) {
        if (error.kind() == db::Error::Kind::unique_violation) {
            throw ApiError(409, "Этот email уже зарегистрирован");
        }
        throw;
    }
    return signed_in_reply(sql, id);
}

// The body is read on a database worker, as every other body is: however large, it never
// holds up the I/O thread.
void register_account(Routes& routes, Call call) {
    routes.on_database(std::move(call), [&routes](db::Connection&, Call& call) {
        Registration form;
        try {
            form = read_registration(call);
        } catch (...) {
            forget_body(call);
            throw;
        }
        forget_body(call);
        if (const auto wait = routes.env().registration_rate.take(call.request.remote_address)) {
            throw RetryLater(std::chrono::ceil<std::chrono::seconds>(*wait),
                             "Слишком много регистраций с этого адреса, повторите позже");
        }
        std::string password = std::move(form.password);
        form.password.clear();
        auto reply = call.reply;
        const bool queued = routes.hasher().hash(
            std::move(password), [&routes, call = std::move(call),
                                  form = std::move(form)](std::optional<std::string> hash) mutable {
                if (!hash) return call.reply(hashing_busy);
                routes.on_database(
                    std::move(call), [form = std::move(form), hash = std::move(*hash)](
                                         db::Connection& db, Call& call) {
                        call.reply(db.write(
                            [&](db::WriteTx& tx) { return create_account(tx.sql(), form, hash); }));
                    });
            });
        if (!queued) reply(hashing_busy);
    });
}

// Finds the account, verifies the password on the hasher's threads, then issues a token.
// An unknown e-mail is verified against a dummy hash, so it answers as slowly as a wrong
// password does. Failed attempts slow further ones down, per account and per address.
void log_in(Routes& routes, Call call) {
    // A throttled address is answered at once, before its body costs a worker anything.
    if (const auto wait = routes.env().login_throttle.address_wait(call.request.remote_address)) {
        forget_body(call);
        return call.reply(guarded([&]() -> http::Response { throw too_many_sign_ins(*wait); }));
    }
    routes.on_database(std::move(call), [&routes](db::Connection& db, Call& call) {
        std::string email;
        std::string password;
        try {
            const auto body = JsonReader::parse(call.request.body);
            email = normalised_email(body.required_string("email"));
            password = body.required_string("password");
        } catch (...) {
            forget_body(call);
            throw;
        }
        forget_body(call);
        auto& throttle = routes.env().login_throttle;
        const std::string address = call.request.remote_address;
        if (const auto wait = throttle.begin(address, email)) {
            throw too_many_sign_ins(*wait);
        }
        std::string user_id;
        std::string stored_hash;
        db::Statement q(db.sql(), "SELECT id, password_hash FROM users WHERE email = ?");
        q.bind(1, email);
        if (q.executeStep()) {
            user_id = q.getColumn(0).getString();
            stored_hash = q.getColumn(1).getString();
        }
        const auto lane = user_id.empty() ? auth::HashLane::other : auth::HashLane::accounts;
        const bool queued = routes.hasher().verify(
            stored_hash, std::move(password), lane,
            [&routes, call, user_id, address, email](bool matches) mutable {
                routes.env().login_throttle.finish(
                    address, email,
                    matches ? auth::LoginOutcome::succeeded : auth::LoginOutcome::failed);
                if (!matches) {
                    return call.reply(http::Response::error(401, "Неверный email или пароль"));
                }
                routes.on_database(std::move(call), [user_id](db::Connection& db, Call& call) {
                    call.reply(db.write(
                        [&](db::WriteTx& tx) { return signed_in_reply(tx.sql(), user_id); }));
                });
            });
        if (!queued) {
            throttle.finish(address, email, auth::LoginOutcome::not_checked);
            call.reply(hashing_busy);
        }
    });
}

}  // namespace

void add_account_routes(Routes& routes) {
    routes.custom("POST", "/api/register",
                  [&routes](Call call) { register_account(routes, std::move(call)); });
    routes.custom("POST", "/api/login", [&routes](Call call) { log_in(routes, std::move(call)); });
    // Signing out revokes the token the request carries; the user's other sessions stay.
    routes.signed_in("POST", "/api/logout", [](Ctx& ctx) {
        const auto token = auth::bearer_token(ctx.call.request.authorization);
        ctx.db.write([&](db::WriteTx& tx) { auth::revoke_token(tx, ctx.env.events, *token); });
        return http::Response::ok();
    });
    routes.signed_in("GET", "/api/me", [](Ctx& ctx) {
        return http::Response::json(200, Json{{"user", user_json(ctx.me)}});
    });
}

}  // namespace zephro::api
