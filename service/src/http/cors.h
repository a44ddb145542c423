#pragma once

#include "http/message.h"

#include <string>
#include <vector>

namespace zephro::http {

// Cross-origin rules for the configured client origins. Requests from other origins get no
// CORS headers, so browsers keep their replies from the calling page.
class CorsPolicy {
public:
    explicit CorsPolicy(std::vector<std::string> allowed_origins);

    bool allows(const std::string& origin) const;
    // Adds the headers for a request from `origin` (empty when the request had none).
    void decorate(const std::string& origin, Response& response) const;
    // The reply to an OPTIONS preflight.
    Response preflight(const std::string& origin) const;

private:
    std::vector<std::string> allowed_;
};

}  // namespace zephro::http
