/*
 * Builds the REST interface by registering every area's routes into one Routes table. It then
 * sends each request through that table, with CORS headers added to the reply.
 */
#include "api/api.h"

namespace zephro::api {

Api::Api(ApiEnv env, db::WorkerPool& pool, auth::PasswordHasher& hasher, http::CorsPolicy cors)
    : env_(std::move(env)), cors_(std::move(cors)), routes_(env_, pool, hasher) {
    // Routes is given env_, so env_ has to be constructed first; the member order in api.h ensures
    // that.
    add_meta_routes(routes_);
    add_account_routes(routes_);
    add_user_routes(routes_);
    add_friend_routes(routes_);
    add_server_routes(routes_);
    add_channel_routes(routes_);
    add_message_routes(routes_);
    add_direct_message_routes(routes_);
    add_reaction_and_pin_routes(routes_);
    add_invite_routes(routes_);
    add_member_routes(routes_);
    add_moderation_routes(routes_);
    add_role_routes(routes_);
    add_update_routes(routes_);
    add_image_routes(routes_);
}

void Api::handle(http::Request request, std::function<void(http::Response)> reply) {
    // Preflight requests are answered by the CORS policy alone and never reach the router.
    if (request.method == "OPTIONS") return reply(cors_.preflight(request.origin));
    // Every reply, including errors from handlers, passes through this wrapper so it gets headers
    // for the request's origin; the origin is captured by copy because the request is moved into
    // the Call.
    auto decorated = [this, origin = request.origin,
                      reply = std::move(reply)](http::Response response) {
        cors_.decorate(origin, response);
        reply(std::move(response));
    };
    auto match = routes_.router().match(request.method, request.path);
    // A path that exists only under other methods gets 405; an unknown path gets 404.
    if (auto* miss = std::get_if<http::Router<Handler>::Miss>(&match)) {
        return decorated(*miss == http::Router<Handler>::Miss::method_not_allowed
                             ? http::Response::error(405, "Метод не поддерживается")
                             : http::Response::error(404, "Не найдено"));
    }
    auto& found = std::get<http::Router<Handler>::Match>(match);
    (*found.handler)(Call{std::move(request), std::move(found.params), std::move(decorated)});
}

}  // namespace zephro::api
