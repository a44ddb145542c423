#pragma once

#include "auth/login_throttle.h"
#include "auth/password_hasher.h"
#include "common/json_reader.h"
#include "common/rate_limiter.h"
#include "config/options.h"
#include "db/worker_pool.h"
#include "domain/images.h"
#include "domain/records.h"
#include "gateway/event_log.h"
#include "http/http_server.h"
#include "http/message.h"
#include "http/router.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>

namespace zephro::api {

// What the REST handlers share.
struct ApiEnv {
    const ServiceConfig& config;
    std::string node_url;  // this node's public origin
    const gateway::EventLog& events;
    auth::LoginThrottle& login_throttle;
    RateLimiter& registration_rate;  // per address
    RateLimiter& message_rate;       // per user, shared with the sockets
    ImagePolicy images;
};

// One request being answered; `reply` may be called from any thread, once.
struct Call {
    http::Request request;
    http::PathParams params;
    std::function<void(http::Response)> reply;

    const std::string& param(const char* name) const { return params.at(name); }
    // The parsed query; 400 when it is malformed.
    std::map<std::string, std::string> query() const;
};
using Handler = std::function<void(Call)>;

// What a handler running on a database worker for a signed-in user has at hand.
struct Ctx {
    db::Connection& db;
    const ApiEnv& env;
    const Call& call;
    const UserRecord& me;

    const std::string& param(const char* name) const { return call.param(name); }
    JsonReader body() const { return JsonReader::parse(call.request.body); }
};

// How large a body a route takes. Picture bodies are allowed only to requests that carry a
// bearer token; everything else, and every request without one, gets the small limit.
enum class BodySize { small, pictures };

// The route table each REST area adds its routes to.
class Routes {
public:
    Routes(const ApiEnv& env, db::WorkerPool& pool, auth::PasswordHasher& hasher)
        : env_(env), pool_(pool), hasher_(hasher) {}

    // Answered on the I/O thread, without sign-in or database.
    void open(const char* method, const char* pattern,
              std::function<http::Response(const Call&)> handler);
    // Answered on a database worker for the user of the bearer token (401 without one).
    void signed_in(const char* method, const char* pattern,
                   std::function<http::Response(Ctx&)> handler, BodySize body = BodySize::small);
    // A handler that schedules its own work.
    void custom(const char* method, const char* pattern, Handler handler);

    // Runs fn on a database worker (503 when the queue is full). fn replies through
    // call.reply, now or later; what it throws becomes the error reply.
    void on_database(Call call, std::function<void(db::Connection&, Call&)> fn);

    const ApiEnv& env() const { return env_; }
    auth::PasswordHasher& hasher() { return hasher_; }
    const http::Router<Handler>& router() const { return router_; }
    // The largest body a request may carry, decided from its head before the body is read.
    std::size_t body_limit(const http::RequestHead& head) const;

private:
    const ApiEnv& env_;
    db::WorkerPool& pool_;
    auth::PasswordHasher& hasher_;
    http::Router<Handler> router_;
    http::Router<bool> picture_routes_;
};

// The error reply for the exception being handled (call inside a catch block): an ApiError's
// status and text (429 with Retry-After for RetryLater), 503 for a database locked too long, 500
// for anything else.
http::Response current_error_reply();

// Runs fn and turns what it throws into an error reply.
http::Response guarded(const std::function<http::Response()>& fn);

http::Response busy_reply();

void add_meta_routes(Routes& routes);
void add_account_routes(Routes& routes);
void add_user_routes(Routes& routes);
void add_friend_routes(Routes& routes);
void add_server_routes(Routes& routes);
void add_channel_routes(Routes& routes);
void add_message_routes(Routes& routes);
void add_direct_message_routes(Routes& routes);
void add_reaction_and_pin_routes(Routes& routes);
void add_invite_routes(Routes& routes);
void add_member_routes(Routes& routes);
void add_moderation_routes(Routes& routes);
void add_role_routes(Routes& routes);
void add_update_routes(Routes& routes);
void add_image_routes(Routes& routes);

}  // namespace zephro::api
