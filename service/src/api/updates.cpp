// The update manifest and the packages it names, from the updates directory when one is set.
#include "api/routes.h"
#include "updates/manifest.h"

#include <iostream>

namespace zephro::api {

namespace {

// One 404 reply for every case where no update can be served.
http::Response not_found() { return http::Response::error(404, "Обновлений нет"); }

// Gives 404 when no updates directory is set or read_manifest reports NoRelease. An invalid
// manifest is logged and answered with 503. Otherwise the JSON is served with Cache-Control
// no-cache, and node_url + "/updates/" is passed as the base for package addresses.
http::Response manifest(const ApiEnv& env) {
    if (!env.config.updates_dir) return not_found();
    auto result = updates::read_manifest(*env.config.updates_dir, env.node_url + "/updates/");
    if (std::holds_alternative<updates::NoRelease>(result)) return not_found();
    if (const auto* invalid = std::get_if<updates::InvalidManifest>(&result)) {
        std::cerr << "zephro-service: the update manifest is not served: " << invalid->message
                  << "\n";
        return http::Response::error(503, "Сведения об обновлении сейчас недоступны");
    }
    http::Response response = http::Response::json(200, std::get<Json>(result));
    response.headers.emplace_back("Cache-Control", "no-cache");
    return response;
}

http::Response package(const ApiEnv& env, const std::string& name) {
    // A name must pass is_package_name and appear in named_packages for the directory, so only
    // files that set contains are served.
    if (!env.config.updates_dir || !updates::is_package_name(name) ||
        !updates::named_packages(*env.config.updates_dir).contains(name)) {
        return not_found();
    }
    return http::Response::file_download(*env.config.updates_dir / name);
}

}  // namespace

void add_update_routes(Routes& routes) {
    const ApiEnv& env = routes.env();
    // These open routes are answered without sign-in or database. The lambdas capture env by
    // reference from routes.env().
    routes.open("GET", "/updates/latest.json", [&env](const Call&) { return manifest(env); });
    routes.open("GET", "/updates/{file}",
                [&env](const Call& call) { return package(env, call.param("file")); });
}

}  // namespace zephro::api
