#pragma once

#include "api/routes.h"
#include "http/cors.h"

namespace zephro::api {

// The REST interface: CORS, routing and the handlers of every area.
class Api {
public:
    Api(ApiEnv env, db::WorkerPool& pool, auth::PasswordHasher& hasher, http::CorsPolicy cors);
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

    // Called on the I/O thread for every HTTP request that is not a WebSocket upgrade.
    void handle(http::Request request, std::function<void(http::Response)> reply);
    // The body limit of a request, from its head (I/O thread).
    std::size_t body_limit(const http::RequestHead& head) const { return routes_.body_limit(head); }

private:
    ApiEnv env_;
    http::CorsPolicy cors_;
    Routes routes_;
};

}  // namespace zephro::api
