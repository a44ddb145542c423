/*
 * Checks request origins against a fixed list by exact string match, so an origin that differs in
 * case or by a trailing slash is not allowed. decorate echoes an allowed origin back, and
 * preflight builds on it, adding the allowed methods, headers and a ten-minute cache lifetime only
 * for an allowed origin.
 */
#include "http/cors.h"

#include <algorithm>

namespace zephro::http {

CorsPolicy::CorsPolicy(std::vector<std::string> allowed_origins)
    : allowed_(std::move(allowed_origins)) {}

bool CorsPolicy::allows(const std::string& origin) const {
    return std::find(allowed_.begin(), allowed_.end(), origin) != allowed_.end();
}

void CorsPolicy::decorate(const std::string& origin, Response& response) const {
    // Vary goes on every reply, allowed or not, so a cache never serves one origin's answer to
    // another.
    response.headers.emplace_back("Vary", "Origin");
    if (origin.empty() || !allows(origin)) return;
    response.headers.emplace_back("Access-Control-Allow-Origin", origin);
}

Response CorsPolicy::preflight(const std::string& origin) const {
    Response response{204, "", "", {}};
    decorate(origin, response);
    if (!origin.empty() && allows(origin)) {
        response.headers.emplace_back("Access-Control-Allow-Methods",
                                      "GET, POST, PATCH, PUT, DELETE, OPTIONS");
        response.headers.emplace_back("Access-Control-Allow-Headers",
                                      "Content-Type, Authorization");
        response.headers.emplace_back("Access-Control-Max-Age", "600");
    }
    return response;
}

}  // namespace zephro::http
