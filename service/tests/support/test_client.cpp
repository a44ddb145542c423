/*
 * Gives tests three ways to talk to the service over loopback: one-shot HTTP requests, raw byte
 * exchanges, and a blocking WebSocket client. http_request and raw_exchange each open a fresh
 * connection through connect_from, which fixes the source address so a test can appear as a
 * different client. Each of them builds its own io_context, so calls share no state. WsClient
 * keeps its io_context, stream and buffer in Impl, and every receive path goes through Impl::read.
 * That read keeps at most one asynchronous read pending across calls and records the close code
 * once the socket ends. receive_type, drain and closed_with loop over that read against a
 * steady_clock deadline.
 */
#include "support/test_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>

namespace zephro::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// The OS picks the local port (0), but the source address is fixed. The socket is opened, then
// bound, then connected; connecting first would let the system choose the source itself. With no
// error_code passed, a bad address or a failed bind or connect throws.
void connect_from(tcp::socket& socket, const std::string& from_address, std::uint16_t port) {
    socket.open(tcp::v4());
    socket.bind(tcp::endpoint(asio::ip::make_address(from_address), 0));
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
}

}  // namespace

std::string raw_exchange(std::uint16_t port, const std::string& bytes,
                         const std::string& from_address, std::chrono::milliseconds timeout) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    connect_from(stream.socket(), from_address, port);
    asio::write(stream.socket(), asio::buffer(bytes));
    std::string received;
    std::array<char, 4096> chunk;
    // One expiry covers every read together, not each chunk. With the 3s default, reading stops 3s
    // after this line even while a server is still trickling bytes. The pending read then
    // completes with an error, which ends the chain.
    stream.expires_after(timeout);
    // Each completion appends its n bytes before looking at the error, and it schedules another
    // read only on success. EOF or the expiry ends the chain, and io.run then returns because no
    // work is left. The std::function lets the lambda call itself.
    std::function<void()> read_more = [&] {
        stream.async_read_some(asio::buffer(chunk), [&](beast::error_code ec, std::size_t n) {
            received.append(chunk.data(), n);
            if (!ec) read_more();
        });
    };
    read_more();
    io.run();
    return received;
}

HttpResult http_request(std::uint16_t port, const std::string& method, const std::string& target,
                        const std::string& body, const HttpOptions& options) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    connect_from(stream.socket(), options.from_address, port);
    // The 11 is HTTP/1.1.
    bhttp::request<bhttp::string_body> request(bhttp::string_to_verb(method), target, 11);
    request.set(bhttp::field::host, "127.0.0.1");
    if (!options.content_type.empty())
        request.set(bhttp::field::content_type, options.content_type);
    if (!options.token.empty()) request.set(bhttp::field::authorization, "Bearer " + options.token);
    if (!options.origin.empty()) request.set(bhttp::field::origin, options.origin);
    request.body() = body;
    // prepare_payload makes the length header agree with the body that was just set.
    request.prepare_payload();
    bhttp::write(stream, request);

    beast::flat_buffer buffer;
    bhttp::response_parser<bhttp::string_body> parser;
    // Raised above the parser's default limit so that large bodies, such as update packages, are
    // read in full instead of failing.
    parser.body_limit(64 * 1024 * 1024);
    // Throws if the server closes before a complete response, so the caller never gets a partial
    // HttpResult.
    bhttp::read(stream, buffer, parser);
    auto response = parser.release();
    HttpResult result;
    result.status = response.result_int();
    result.body = response.body();
    // parse is asked not to throw. A discarded result means the body was not JSON, and it is
    // turned into null as HttpResult promises.
    result.json = Json::parse(result.body, nullptr, false);
    if (result.json.is_discarded()) result.json = nullptr;
    // Names are lowered so lookups such as "content-length" work whatever case the server used. A
    // repeated header keeps only its last value.
    for (const auto& field : response) {
        std::string name(field.name_string());
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        result.headers[name] = std::string(field.value());
    }
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    return result;
}

// Holds the state that all WsClient calls share. io runs only inside read, so the async completion
// handler can fire only there.
struct WsClient::Impl {
    asio::io_context io;
    websocket::stream<beast::tcp_stream> ws{io};
    beast::flat_buffer buffer;
    bool reading = false;  // a read is outstanding; it carries over between waits
    bool ready = false;
    // The outcome of the last completed read; it is examined only when ready is set.
    beast::error_code result;
    bool closed = false;
    // Set once, when a read ends in an error; it stays empty while the socket is open.
    std::optional<std::uint16_t> close_code;

    // One frame, waiting at most `timeout`. False on time-out (the read stays pending) or
    // once the socket has closed.
    bool read(std::chrono::milliseconds timeout, std::string& out) {
        if (closed) return false;
        // A new read starts only when none is pending and no finished one is waiting to be
        // consumed. A read left pending by a time-out is reused, so a frame that arrives later is
        // neither lost nor read twice.
        if (!reading && !ready) {
            reading = true;
            ws.async_read(buffer, [this](beast::error_code ec, std::size_t) {
                reading = false;
                ready = true;
                result = ec;
            });
        }
        if (!ready) {
            // restart is needed because io stops once an earlier run_for has run out of work;
            // without it, run_for would return at once.
            io.restart();
            io.run_for(timeout);
        }
        if (!ready) return false;
        ready = false;
        // Any error ends the socket for good. websocket::error::closed means the server sent a
        // close frame, so its code is kept; any other error, such as a reset, is recorded as 1006,
        // the abnormal-closure code.
        if (result) {
            closed = true;
            close_code = result == websocket::error::closed ? ws.reason().code : 1006;
            return false;
        }
        // The buffer holds exactly one message here. It is emptied so the next read starts clean.
        out = beast::buffers_to_string(buffer.data());
        buffer.consume(buffer.size());
        return true;
    }
};

WsClient::WsClient(std::uint16_t port, const std::string& origin)
    : impl_(std::make_unique<Impl>()) {
    // A synchronous connect followed by a synchronous handshake. Either one throws on refusal,
    // which websocket_refused relies on.
    beast::get_lowest_layer(impl_->ws).connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    if (!origin.empty()) {
        // Without an origin, the decorator is not installed and the handshake carries no Origin
        // header.
        impl_->ws.set_option(
            websocket::stream_base::decorator([origin](websocket::request_type& request) {
                request.set(bhttp::field::origin, origin);
            }));
    }
    impl_->ws.handshake("127.0.0.1", "/ws");
    // Outgoing messages are sent as text frames.
    impl_->ws.text(true);
}

WsClient::~WsClient() {
    beast::error_code ignored;
    // Closes the TCP socket abruptly, with no WebSocket close handshake; errors are ignored.
    beast::get_lowest_layer(impl_->ws).socket().close(ignored);
}

void WsClient::send(const Json& frame) { send_text(to_text(frame)); }

void WsClient::send_text(const std::string& text) { impl_->ws.write(asio::buffer(text)); }

std::optional<Json> WsClient::receive(std::chrono::milliseconds timeout) {
    std::string text;
    if (!impl_->read(timeout, text)) return std::nullopt;
    // Unlike http_request, this parse uses no no-throw flag, so a frame that is not JSON is not
    // turned into null.
    return Json::parse(text);
}

std::optional<Json> WsClient::receive_type(const std::string& type,
                                           std::chrono::milliseconds timeout) {
    // One deadline covers every frame, and the wait is recomputed on each pass. Example: with a 3s
    // timeout and an unrelated frame at 1.2s, the next wait is about 1800ms. Frames of other types
    // are discarded.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Stops before a zero or negative wait would be handed to run_for.
        if (left <= 0ms) return std::nullopt;
        auto frame = receive(left);
        if (!frame) return std::nullopt;
        if ((*frame)["type"] == type) return frame;
    }
}

// A time-out and a closed socket both just end the collection. Frames already gathered are
// returned either way.
std::vector<Json> WsClient::drain(std::chrono::milliseconds window) {
    std::vector<Json> frames;
    const auto deadline = std::chrono::steady_clock::now() + window;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) return frames;
        auto frame = receive(left);
        if (!frame) return frames;
        frames.push_back(std::move(*frame));
    }
}

// Reads and discards frames until read fails. close_code is set only if that failure was the
// socket closing; after a plain time-out it is still empty.
std::optional<std::uint16_t> WsClient::closed_with(std::chrono::milliseconds timeout) {
    std::string ignored;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (impl_->read(std::chrono::duration_cast<std::chrono::milliseconds>(
                           deadline - std::chrono::steady_clock::now()),
                       ignored)) {
    }
    return impl_->close_code;
}

// The client is built only to see whether construction throws. Any exception counts, so a port
// with nothing listening is also reported as refused.
bool websocket_refused(std::uint16_t port, const std::string& origin) {
    try {
        WsClient client(port, origin);
        return false;
    } catch (const std::exception&) {
        return true;
    }
}

}  // namespace zephro::testing
