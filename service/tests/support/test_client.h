#pragma once

#include "common/json.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zephro::testing {

using namespace std::chrono_literals;

struct HttpResult {
    int status = 0;
    std::string body;
    Json json;                                   // the parsed body, null when it is not JSON
    std::map<std::string, std::string> headers;  // names in lower case
};

struct HttpOptions {
    std::string token = {};
    std::string origin = {};
    std::string content_type = "application/json";
    std::string from_address = "127.0.0.1";  // any 127.x address stands for another client
};

// One request on a fresh connection to 127.0.0.1:port.
HttpResult http_request(std::uint16_t port, const std::string& method, const std::string& target,
                        const std::string& body = "", const HttpOptions& options = {});

// Sends bytes as they are on a fresh connection from `from_address`; what came back before
// the server closed or `timeout` passed.
std::string raw_exchange(std::uint16_t port, const std::string& bytes,
                         const std::string& from_address = "127.0.0.1",
                         std::chrono::milliseconds timeout = 3s);

// A blocking WebSocket client for tests; every wait has a time limit.
class WsClient {
public:
    // Connects to ws://127.0.0.1:port/ws; throws when the upgrade is refused.
    explicit WsClient(std::uint16_t port, const std::string& origin = "");
    ~WsClient();
    WsClient(const WsClient&) = delete;
    WsClient& operator=(const WsClient&) = delete;

    void send(const Json& frame);
    void send_text(const std::string& text);

    // The next frame, or none when nothing arrived in time or the socket closed.
    std::optional<Json> receive(std::chrono::milliseconds timeout = 3s);
    // Skips frames until one of the given type; none when it did not come in time.
    std::optional<Json> receive_type(const std::string& type,
                                     std::chrono::milliseconds timeout = 3s);
    // Every frame that arrives within the window.
    std::vector<Json> drain(std::chrono::milliseconds window);
    // The close code once the server has closed the socket; none if still open after timeout.
    std::optional<std::uint16_t> closed_with(std::chrono::milliseconds timeout = 3s);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// True when the upgrade of /ws with this origin is refused by the server.
bool websocket_refused(std::uint16_t port, const std::string& origin);

}  // namespace zephro::testing
