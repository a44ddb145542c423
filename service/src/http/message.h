#pragma once

#include "common/json.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zephro::http {

// A request as the service logic sees it, free of the HTTP library's types.
struct Request {
    std::string method;
    std::string path;   // still percent-encoded, without the query
    std::string query;  // raw query string, without "?"
    std::string authorization;
    std::string origin;
    std::string body;
    std::string remote_address;  // the peer's IP address, for per-address limits
};

struct Response {
    int status = 200;
    std::string content_type = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // When set, the body is this file, streamed from disk rather than held in memory.
    std::filesystem::path file{};

    static Response json(int status, const Json& value) {
        return Response{status, "application/json", to_text(value), {}};
    }
    static Response error(int status, const std::string& message) {
        return json(status, Json{{"error", message}});
    }
    static Response ok() { return json(200, Json::object()); }
    static Response file_download(std::filesystem::path path) {
        return Response{200, "application/octet-stream", {}, {}, std::move(path)};
    }
};

}  // namespace zephro::http
