#pragma once

#include "http/message.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zephro::http {

// One accepted WebSocket. Used from the I/O thread only.
class WsConnection {
public:
    virtual ~WsConnection() = default;
    // Queues one text frame. A peer that lets too much pile up is disconnected.
    virtual void send(std::string text) = 0;
    // Closes after the frame being written, dropping what is still queued.
    virtual void close(std::uint16_t code, const std::string& reason) = 0;
    // Marks the peer as known (it has identified): its frames may now be as large as
    // max_frame_bytes, and the identify deadline no longer applies.
    virtual void admit() = 0;
};

// Receives what arrives on one WebSocket, on the I/O thread.
class WsHandler {
public:
    virtual ~WsHandler() = default;
    virtual void on_text(std::string text) = 0;
    // Called once when the socket has gone, whoever closed it.
    virtual void on_closed() = 0;
};

// What is known of a request once its header is read, before its body.
struct RequestHead {
    std::string_view method;
    std::string_view path;  // without the query
    std::string_view authorization;
};

struct ServerHooks {
    // Runs on the I/O thread; `reply` may be called from any thread, exactly once.
    std::function<void(Request, std::function<void(Response)> reply)> on_request;
    // A WebSocket upgrade of "/ws"; runs on the I/O thread.
    std::function<std::shared_ptr<WsHandler>(std::shared_ptr<WsConnection>)> on_websocket;
    // Browsers send Origin on WebSocket upgrades; other origins are refused with 403.
    std::function<bool(const std::string& origin)> websocket_origin_allowed;
    // The largest body the request may carry (at most ServerLimits::max_body_bytes); a larger
    // one is refused with 413 before it is read. Runs on the I/O thread.
    std::function<std::size_t(const RequestHead&)> body_limit;
};

struct ServerLimits {
    std::size_t max_body_bytes;  // for any request; body_limit narrows it per request
    std::size_t max_frame_bytes;
    // Frames of a WebSocket not yet admitted; it is closed when not admitted in time.
    std::size_t max_unadmitted_frame_bytes;
    std::chrono::seconds admit_timeout;
    // Open connections (HTTP and WebSocket) from one peer address; further ones are closed at
    // once. The total is bounded by the descriptor limit of the process.
    std::size_t max_connections_per_address;
};

// HTTP/1.1 and WebSocket server on one I/O thread (Boost.Beast behind this interface). When
// the process runs out of descriptors it pauses accepting for a moment instead of retrying
// at once.
class HttpServer {
public:
    HttpServer(ServerHooks hooks, ServerLimits limits);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; a readable error text when that is impossible.
    std::optional<std::string> listen(const std::string& host, std::uint16_t port);
    std::uint16_t port() const;

    // Starts the I/O thread.
    void start();
    // Runs fn on the I/O thread.
    void post(std::function<void()> fn);
    // Stops accepting, closes every connection and joins the I/O thread.
    void stop();

    struct Impl;  // the Beast side, defined where Beast is compiled

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zephro::http
