/*
 * Runs an HTTP/1.1 and WebSocket server on one I/O thread. The accept loop checks each new socket
 * against the process capacity, the per-address cap and the refusal backoff, then wraps it in a
 * ConnectionSlot and an HttpSession. An HttpSession reads a header, settles the body limit, reads
 * the body, hands the request to on_request and writes the reply, then reads again, or lingers and
 * closes. An upgrade of "/ws" moves the stream and its slot into a WebSocketSession, which passes
 * frames to the hooks' handler and queues outgoing frames. Every session registers in
 * Impl::sessions so that stop() can shut it.
 */
#include "http/http_server.h"

#include "http/refusal_backoff.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <iostream>
#include <thread>
#include <unordered_map>

#include <sys/resource.h>

namespace zephro::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Bounds both reading one request and writing a string reply. A keep-alive connection idle this
// long between requests times out and is shut.
constexpr auto request_timeout = std::chrono::seconds(60);
// Time to send a whole file (an update package) on a slow line.
constexpr auto file_timeout = std::chrono::seconds(30 * 60);
// Used twice: how long a half-closed HTTP connection drains its peer, and how long a WebSocket
// closed for a missed identify waits for its close handshake.
constexpr auto linger_timeout = std::chrono::seconds(5);
// What a closing connection still reads of what its peer sends; a peer sending more (say the
// rest of a refused 2 MB body) is cut off rather than read to the end on the I/O thread.
constexpr std::size_t max_linger_bytes = 64 * 1024;
// A larger header fails the parse with an error of the HTTP category, which on_error answers with
// 400 and counts as a refusal.
constexpr std::size_t max_header_bytes = 16 * 1024;
// A WebSocket peer that does not read is cut off once this much waits for it.
constexpr std::size_t max_queued_bytes = 32 * 1024 * 1024;
// The frame count is capped too, so a flood of tiny frames is cut off even while still under the
// byte cap.
constexpr std::size_t max_queued_frames = 50000;
// Descriptors kept free of connections for the database, the log and the listening socket.
constexpr std::size_t reserved_descriptors = 64;
// Pause of the accept loop after a failed accept (out of descriptors).
constexpr auto accept_retry_delay = std::chrono::milliseconds(100);
// The WebSocket close code for a policy violation, sent to a peer that does not identify in time.
constexpr std::uint16_t policy_violation = 1008;
// Refused requests (oversized or malformed) one address may send before its new connections
// are read one at a time, this far apart; one held longer than the last is closed at accept.
constexpr std::size_t refusal_allowance = 10;
constexpr auto refusal_spacing = std::chrono::seconds(1);
constexpr auto max_refusal_hold = std::chrono::seconds(30);

// How many connections the process can hold open: its descriptor limit less a reserve.
std::size_t connection_capacity() {
    rlimit limit{};
    // A failed query or an unlimited descriptor limit falls back to 65536 connections.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 65536;
    const auto descriptors = static_cast<std::size_t>(limit.rlim_cur);
    // Example: a limit of 1024 leaves 1024 − 64 = 960. A limit of 100, which is not above 128, is
    // halved to 50 so that some reserve still remains.
    return descriptors > 2 * reserved_descriptors ? descriptors - reserved_descriptors
                                                  : descriptors / 2;
}

// Anything the server must be able to shut at stop().
class Closable {
public:
    virtual ~Closable() = default;
    virtual void shut() = 0;
};

// Live sessions by address; I/O thread only.
using Registry = std::unordered_map<const Closable*, std::weak_ptr<Closable>>;

Response json_error(int status, const char* message) { return Response::error(status, message); }

}  // namespace

// Server state shared by the accept loop and every session. Sessions hold a plain reference to it;
// the destructor's stop() joins the I/O thread before Impl is destroyed.
struct HttpServer::Impl {
    // Capacity is read once here, so later changes to the descriptor limit are not seen.
    Impl(ServerHooks hooks, ServerLimits limits)
        : hooks(std::move(hooks)),
          limits(limits),
          capacity(connection_capacity()),
          refusals(refusal_allowance, refusal_spacing, max_refusal_hold),
          work(asio::make_work_guard(io)),
          acceptor(io),
          accept_retry(io) {}

    void accept();
    void on_accepted(tcp::socket socket);

    // Declared before the I/O context: handlers destroyed with it still reach these.
    ServerHooks hooks;
    ServerLimits limits;
    Registry sessions;
    std::size_t capacity;
    // Changed only by ConnectionSlot and compared against capacity at accept.
    std::size_t open_connections = 0;
    // An entry is erased when its count falls to zero, so the map holds only addresses that have
    // an open connection.
    std::unordered_map<std::string, std::size_t> connections_by_address;
    RefusalBackoff refusals;
    // Set on the I/O thread by stop(). Once it is set, the accept loop ends and any reply written
    // afterwards is dropped.
    bool stopped = false;
    // Keeps a run of failed accepts to one log line, until an accept succeeds again.
    bool accept_failing = false;
    asio::io_context io;
    // Keeps io.run() from returning while nothing is pending; stop() resets it so that the thread
    // can end.
    asio::executor_work_guard<asio::io_context::executor_type> work;
    tcp::acceptor acceptor;
    asio::steady_timer accept_retry;
    std::thread thread;
};

namespace {

// One open connection counted against the limits while it lives; I/O thread only.
class ConnectionSlot {
public:
    // Counts the connection when constructed and uncounts it when destroyed. On an upgrade the
    // slot moves from HttpSession to WebSocketSession, so each connection is counted once for its
    // whole life.
    ConnectionSlot(HttpServer::Impl& server, std::string address)
        : server_(server), address_(std::move(address)) {
        ++server_.open_connections;
        ++server_.connections_by_address[address_];
    }
    ~ConnectionSlot() {
        --server_.open_connections;
        const auto it = server_.connections_by_address.find(address_);
        // The entry exists because the constructor created it.
        if (--it->second == 0) server_.connections_by_address.erase(it);
    }
    // Copying is disallowed because two copies would uncount the connection twice.
    ConnectionSlot(const ConnectionSlot&) = delete;
    ConnectionSlot& operator=(const ConnectionSlot&) = delete;

    const std::string& address() const { return address_; }

private:
    HttpServer::Impl& server_;
    std::string address_;
};

// Reads frames in a loop and hands each to the handler, writes queued frames one at a time, and
// turns overload, a missed admission or a read error into a close.
class WebSocketSession : public WsConnection,
                         public Closable,
                         public std::enable_shared_from_this<WebSocketSession> {
public:
    WebSocketSession(HttpServer::Impl& server, beast::tcp_stream stream,
                     std::unique_ptr<ConnectionSlot> slot)
        : server_(server),
          slot_(std::move(slot)),
          ws_(std::move(stream)),
          admit_deadline_(server.io) {}

    // This erase is needed because emplace does not overwrite. Without it, a later session
    // allocated at the same address would stay out of the registry and be missed by stop().
    ~WebSocketSession() override { server_.sessions.erase(this); }

    void run(bhttp::request<bhttp::string_body> request) {
        server_.sessions.emplace(this, weak_from_this());
        // The stream's own timer is switched off so that only the WebSocket timeouts set next can
        // end the connection.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
            response.set(bhttp::field::server, "zephro-service");
        }));
        // Until admit() runs, frames are limited to the smaller unadmitted size.
        ws_.read_message_max(server_.limits.max_unadmitted_frame_bytes);
        ws_.text(true);
        ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->finish();
            // The handler is created only after a successful handshake. A failed handshake reaches
            // finish with no handler, so on_closed is never called for it.
            self->handler_ = self->server_.hooks.on_websocket(self);
            self->expect_admission();
            self->read();
        });
    }

    // Idempotent. Cancelling the deadline ends its wait with an error, so its callback then does
    // nothing.
    void admit() override {
        if (admitted_) return;
        admitted_ = true;
        admit_deadline_.cancel();
        ws_.read_message_max(server_.limits.max_frame_bytes);
    }

    void send(std::string text) override {
        if (closed_ || close_pending_) return;
        // The frame is counted and queued before the caps are checked. The frame that crosses a
        // cap therefore triggers the close and is dropped along with everything else not yet in
        // flight.
        queued_bytes_ += text.size();
        queue_.push_back(std::move(text));
        if (queued_bytes_ > max_queued_bytes || queue_.size() > max_queued_frames) {
            close(static_cast<std::uint16_t>(websocket::close_code::try_again_later),
                  "too slow to read");
            return;
        }
        // A Beast stream allows only one outstanding async_write; on_written chains the next one.
        if (!writing_) write_next();
    }

    void close(std::uint16_t code, const std::string& reason) override {
        // Once a close has begun, further sends and closes are ignored. With a write in flight,
        // the close frame waits for on_written; otherwise it goes out at once.
        if (closed_ || close_pending_) return;
        close_pending_ = true;
        close_reason_ = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
        if (writing_) {
            queue_.erase(queue_.begin() + 1, queue_.end());  // keep only the frame in flight
        } else {
            queue_.clear();
            send_close();
        }
    }

    void shut() override {
        beast::error_code ignored;
        // Closing the socket fails the pending reads and writes; the resulting read error then
        // runs finish().
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

private:
    // A peer that does not identify in time only holds a descriptor: it is cut off.
    void expect_admission() {
        // admit() may already have run inside on_websocket, in which case no deadline is set.
        if (admitted_) return;
        admit_deadline_.expires_after(server_.limits.admit_timeout);
        admit_deadline_.async_wait([weak = weak_from_this()](beast::error_code ec) {
            auto self = weak.lock();
            // The weak pointer lets the session die while the timer waits. A cancellation by admit
            // arrives as an error and is ignored.
            if (ec || !self || self->admitted_) return;
            self->close(policy_violation, "identify timeout");
            self->shut_later();
        });
    }

    // Gives the close frame a moment, then drops the connection whatever the peer does.
    void shut_later() {
        // Reuses the admission timer, which has just fired, so no second timer is needed.
        admit_deadline_.expires_after(linger_timeout);
        admit_deadline_.async_wait([weak = weak_from_this()](beast::error_code ec) {
            if (auto self = weak.lock(); self && !ec) self->shut();
        });
    }

    void read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            // Any read error, including the end of a closed connection, runs finish and ends the
            // loop.
            if (ec) return self->finish();
            std::string text = beast::buffers_to_string(self->buffer_.data());
            self->buffer_.consume(self->buffer_.size());
            if (self->handler_ && !self->closed_) self->handler_->on_text(std::move(text));
            // The next read starts only after on_text returns, so the handler gets frames one at a
            // time and in order.
            self->read();
        });
    }

    void write_next() {
        writing_ = true;
        // The buffer points at the front string in place. close() erases only entries after the
        // front, so the string stays valid until on_written pops it.
        ws_.async_write(asio::buffer(queue_.front()),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            self->on_written(ec);
                        });
    }

    void on_written(beast::error_code ec) {
        writing_ = false;
        if (ec) return finish();
        // Example: three 100-byte frames queued bring the count from 300 to 200, then 100, then 0
        // as each write completes.
        queued_bytes_ -= queue_.front().size();
        queue_.pop_front();
        if (close_pending_) return send_close();
        if (!queue_.empty()) write_next();
    }

    void send_close() {
        // Whatever the outcome of the close handshake, the socket is shut afterwards.
        ws_.async_close(close_reason_,
                        [self = shared_from_this()](beast::error_code) { self->shut(); });
    }

    void finish() {
        // Runs once. Moving handler_ out calls on_closed exactly once, and sends made from inside
        // it return early because closed_ is already set.
        if (closed_) return;
        closed_ = true;
        queue_.clear();
        if (auto handler = std::move(handler_)) handler->on_closed();
    }

    HttpServer::Impl& server_;
    std::unique_ptr<ConnectionSlot> slot_;
    websocket::stream<beast::tcp_stream> ws_;
    asio::steady_timer admit_deadline_;
    bool admitted_ = false;
    beast::flat_buffer buffer_;
    std::deque<std::string> queue_;
    std::size_t queued_bytes_ = 0;
    bool writing_ = false;
    bool close_pending_ = false;
    bool closed_ = false;
    websocket::close_reason close_reason_;
    // Null before the handshake completes and after finish.
    std::shared_ptr<WsHandler> handler_;
};

// Serves the requests of one connection one at a time, reusing it while replies are keep-alive.
class HttpSession : public Closable, public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(HttpServer::Impl& server, tcp::socket socket, std::unique_ptr<ConnectionSlot> slot)
        : server_(server), slot_(std::move(slot)), stream_(std::move(socket)) {}

    ~HttpSession() override { server_.sessions.erase(this); }

    // Reads the first request at `read_from`: now, or later for an address being slowed down.
    void run(RefusalBackoff::Clock::time_point read_from) {
        server_.sessions.emplace(this, weak_from_this());
        // Reads at once unless the refusal backoff set a later time; in that case the hold timer
        // delays the first read.
        if (read_from <= RefusalBackoff::Clock::now()) return read();
        hold_.emplace(server_.io, read_from);
        hold_->async_wait([self = shared_from_this()](beast::error_code ec) {
            if (!ec) self->read();
        });
    }

    void shut() override {
        beast::error_code ignored;
        stream_.socket().close(ignored);
        // Cancelling the hold makes its wait end with an error, so a held session never reads and
        // is released.
        if (hold_) hold_->cancel();
    }

private:
    void read() {
        // A Beast parser handles one message, so each keep-alive request needs a fresh one.
        parser_.emplace();
        // A provisional body limit, in force until on_header narrows it for this request.
        parser_->body_limit(server_.limits.max_body_bytes);
        parser_->header_limit(max_header_bytes);
        stream_.expires_after(request_timeout);
        bhttp::async_read_header(stream_, buffer_, *parser_,
                                 [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                     self->on_header(ec);
                                 });
    }

    // Settles how large a body the request may carry before any more of it is read: a
    // Content-Length above that is refused at once, a chunked body as soon as it passes it.
    void on_header(beast::error_code ec) {
        if (ec) return on_error(ec);
        const auto& head = parser_->get();
        const auto view = [](beast::string_view text) {
            return std::string_view(text.data(), text.size());
        };
        const std::string_view target = view(head.target());
        // The query is stripped before the hook sees the path. Example: with max_body_bytes at 2
        // MB and a hook returning 64 KB for a route, a declared 100 KB body is refused with 413.
        const std::size_t limit =
            std::min(server_.limits.max_body_bytes,
                     server_.hooks.body_limit(
                         RequestHead{view(head.method_string()), target.substr(0, target.find('?')),
                                     view(head[bhttp::field::authorization])}));
        const auto length = parser_->content_length();
        // A declared length is refused before any body byte is read. A chunked body is left to the
        // parser, which fails with body_limit once it passes the limit.
        if (length && *length > limit) return refuse_body();
        parser_->body_limit(limit);
        bhttp::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
    }

    void refuse_body() {
        count_refusal();
        // Answered without keep-alive, since the unread body would otherwise be taken as the next
        // request. The 11 is Beast's encoding of HTTP/1.1.
        write(json_error(413, "Тело запроса слишком велико"), false, 11);
    }

    void count_refusal() {
        server_.refusals.refused(slot_->address(), RefusalBackoff::Clock::now());
    }

    void on_error(beast::error_code ec) {
        // A body overrun gets 413; a clean end or a timeout just shuts the connection.
        if (ec == bhttp::error::body_limit) return refuse_body();
        if (ec == bhttp::error::end_of_stream || ec == beast::error::timeout) return shut();
        // Any other parse error shares the HTTP error category, which bad_target only serves to
        // name, and gets 400. A socket error shuts silently.
        if (ec.category() == bhttp::make_error_code(bhttp::error::bad_target).category()) {
            count_refusal();
            return write(json_error(400, "Некорректный HTTP-запрос"), false, 11);
        }
        shut();
    }

    void on_read(beast::error_code ec) {
        if (ec) return on_error(ec);
        const bool chunked = parser_->chunked();
        auto request = parser_->release();
        const bool keep_alive = request.keep_alive();
        const unsigned version = request.version();
        // Only "chunked" alone frames a body here; any other coding leaves its length unknown.
        if (request.count(bhttp::field::transfer_encoding) > 0 && !chunked) {
            return write(json_error(400, "Неподдерживаемый Transfer-Encoding"), false, version);
        }
        const std::string target(request.target());
        const auto question = target.find('?');

        // The upgrade is checked before a plain Request is built, because the upgrade takes over
        // the stream.
        if (websocket::is_upgrade(request)) return upgrade(std::move(request), target);

        Request plain;
        plain.method = std::string(request.method_string());
        plain.path = target.substr(0, question);
        // Example: "/a?x=1" gives path "/a" and query "x=1"; a target with no "?" gives an empty
        // query.
        plain.query = question == std::string::npos ? "" : target.substr(question + 1);
        plain.authorization = std::string(request[bhttp::field::authorization]);
        plain.origin = std::string(request[bhttp::field::origin]);
        plain.body = std::move(request.body());
        plain.remote_address = slot_->address();

        // The timer is stopped while on_request works, however long that takes; write sets a new
        // one.
        stream_.expires_never();
        auto self = shared_from_this();
        server_.hooks.on_request(std::move(plain), [self, keep_alive, version](Response response) {
            // reply may come from any thread, so the write is posted back to the session's
            // executor. The captured self keeps the session alive until then.
            asio::post(self->stream_.get_executor(),
                       [self, keep_alive, version, response = std::move(response)]() mutable {
                           self->write(std::move(response), keep_alive, version);
                       });
        });
    }

    void upgrade(bhttp::request<bhttp::string_body> request, const std::string& target) {
        const unsigned version = request.version();
        // Only "/ws" may upgrade; the query does not count.
        if (target.substr(0, target.find('?')) != "/ws") {
            return write(json_error(404, "Не найдено"), false, version);
        }
        const std::string origin(request[bhttp::field::origin]);
        // An upgrade without an Origin header is let through; only a present origin that the hook
        // rejects gets 403.
        if (!origin.empty() && !server_.hooks.websocket_origin_allowed(origin)) {
            return write(json_error(403, "Источник запроса не разрешён"), false, version);
        }
        // The stream and slot move to the new session. This HttpSession, left with neither, is
        // destroyed once its last handler returns.
        std::make_shared<WebSocketSession>(server_, std::move(stream_), std::move(slot_))
            ->run(std::move(request));
    }

    void write(Response response, bool keep_alive, unsigned version) {
        if (server_.stopped) return;
        // A file is opened only when the reply is written; if it cannot be opened, the reply
        // becomes a 404 with the same keep-alive.
        if (!response.file.empty()) {
            bhttp::file_body::value_type file;
            beast::error_code ec;
            file.open(response.file.c_str(), beast::file_mode::scan, ec);
            if (ec) return write(json_error(404, "Не найдено"), keep_alive, version);
            auto message = std::make_shared<bhttp::response<bhttp::file_body>>(
                static_cast<bhttp::status>(response.status), version);
            message->body() = std::move(file);
            // A file reply gets the long file timeout, so a slow download of a large file is not
            // cut off at 60 seconds.
            return send(std::move(message), response, keep_alive, file_timeout);
        }
        auto message = std::make_shared<bhttp::response<bhttp::string_body>>(
            static_cast<bhttp::status>(response.status), version);
        message->body() = std::move(response.body);
        send(std::move(message), response, keep_alive, request_timeout);
    }

    template <typename Body>
    void send(std::shared_ptr<bhttp::response<Body>> message, const Response& response,
              bool keep_alive, std::chrono::seconds timeout) {
        message->set(bhttp::field::server, "zephro-service");
        if (!response.content_type.empty()) {
            message->set(bhttp::field::content_type, response.content_type);
        }
        message->set("X-Content-Type-Options", "nosniff");
        bool cache_control_set = false;
        for (const auto& [name, value] : response.headers) {
            // The hook's headers are set after the defaults, so they replace a default with the
            // same name. Because set replaces rather than appends, a name repeated in the list
            // keeps only its last value.
            message->set(name, value);
            cache_control_set = cache_control_set || beast::iequals(name, "Cache-Control");
        }
        // Replies of the API carry private data: never kept by a cache.
        if (!cache_control_set && response.content_type.starts_with("application/json")) {
            message->set(bhttp::field::cache_control, "no-store");
        }
        message->keep_alive(keep_alive);
        // Sets Content-Length from the body; for a file reply that is the file's size.
        message->prepare_payload();
        stream_.expires_after(timeout);
        bhttp::async_write(stream_, *message,
                           [self = shared_from_this(), message](beast::error_code ec, std::size_t) {
                               if (ec) return self->shut();
                               if (!message->keep_alive()) return self->close_gracefully();
                               self->read();
                           });
    }

    // Closes our side, then reads a little of what the peer still sends (say the start of
    // the rest of a refused body), so that it has time to read our reply rather than a reset.
    void close_gracefully() {
        beast::error_code ignored;
        // Only the sending side is shut down, so the peer's remaining bytes can still be read.
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(linger_timeout);
        drain(max_linger_bytes);
    }

    void drain(std::size_t budget) {
        stream_.async_read_some(asio::buffer(discard_), [self = shared_from_this(), budget](
                                                            beast::error_code ec, std::size_t n) {
            // Each read comes off the budget. With 64 KB and 16 KB reads, the fourth read reaches
            // the remaining 16 KB and the connection is shut; the linger timer or the peer's close
            // can end it sooner.
            if (ec || n >= budget) return self->shut();
            self->drain(budget - n);
        });
    }

    HttpServer::Impl& server_;
    std::unique_ptr<ConnectionSlot> slot_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    std::optional<asio::steady_timer> hold_;
    std::array<char, 16 * 1024> discard_;
};

}  // namespace

void HttpServer::Impl::accept() {
    // One accept is outstanding at a time, re-armed after each success. Closing the acceptor in
    // stop() completes it, which is why stopped is checked first.
    acceptor.async_accept(io, [this](beast::error_code ec, tcp::socket socket) {
        if (stopped) return;
        if (!ec) {
            accept_failing = false;
            on_accepted(std::move(socket));
            return accept();
        }
        // Out of descriptors (or another failure that would repeat at once): wait a moment
        // rather than spin, so that the connections already open keep being served.
        if (!accept_failing) std::cerr << "zephro-service: accept failed: " << ec.message() << "\n";
        accept_failing = true;
        accept_retry.expires_after(accept_retry_delay);
        accept_retry.async_wait([this](beast::error_code wait_ec) {
            if (!wait_ec && !stopped) accept();
        });
    });
}

// Checks run in order: process capacity and the per-address cap, then refusal backoff. A failed
// check closes the socket before anything is read.
void HttpServer::Impl::on_accepted(tcp::socket socket) {
    beast::error_code ec;
    const auto peer = socket.remote_endpoint(ec);
    if (ec) return;  // already gone
    std::string address = peer.address().to_string();
    const auto by_address = connections_by_address.find(address);
    const std::size_t from_address =
        by_address == connections_by_address.end() ? 0 : by_address->second;
    // Example: with max_connections_per_address at 3 and three connections already open from an
    // address, a fourth is closed here.
    if (open_connections >= capacity || from_address >= limits.max_connections_per_address) {
        socket.close(ec);
        return;
    }
    const auto read_from = refusals.admit(address, RefusalBackoff::Clock::now());
    // No time means the address would be held longer than max_refusal_hold, so the connection is
    // closed at once.
    if (!read_from) {
        socket.close(ec);
        return;
    }
    // Frames are small and latency matters more than packet count.
    socket.set_option(tcp::no_delay(true), ec);
    // The slot is created only after every check passes, so a refused socket is never counted.
    auto slot = std::make_unique<ConnectionSlot>(*this, std::move(address));
    std::make_shared<HttpSession>(*this, std::move(socket), std::move(slot))->run(*read_from);
}

HttpServer::HttpServer(ServerHooks hooks, ServerLimits limits)
    : impl_(std::make_unique<Impl>(std::move(hooks), limits)) {}

HttpServer::~HttpServer() { stop(); }

std::optional<std::string> HttpServer::listen(const std::string& host, std::uint16_t port) {
    const std::string where = host + ":" + std::to_string(port);
    beast::error_code ec;
    tcp::resolver resolver(impl_->io);
    const auto endpoints = resolver.resolve(host, std::to_string(port), ec);
    if (ec || endpoints.empty()) return "cannot resolve " + host + ": " + ec.message();
    // Only the first resolved endpoint is used.
    const tcp::endpoint endpoint = endpoints.begin()->endpoint();
    auto& acceptor = impl_->acceptor;
    if (acceptor.open(endpoint.protocol(), ec); ec)
        return "cannot listen on " + where + ": " + ec.message();
    // Lets a restarted server bind while its old connections are still in TIME_WAIT.
    acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (acceptor.bind(endpoint, ec); ec) return "cannot listen on " + where + ": " + ec.message();
    if (acceptor.listen(asio::socket_base::max_listen_connections, ec); ec) {
        return "cannot listen on " + where + ": " + ec.message();
    }
    return std::nullopt;
}

// After listening on port 0, this gives the port that the system picked.
std::uint16_t HttpServer::port() const { return impl_->acceptor.local_endpoint().port(); }

void HttpServer::start() {
    // The first accept is queued before the thread runs the context, so listen must have succeeded
    // first.
    impl_->accept();
    impl_->thread = std::thread([this] { impl_->io.run(); });
}

void HttpServer::post(std::function<void()> fn) { asio::post(impl_->io, std::move(fn)); }

void HttpServer::stop() {
    // After a join the thread is no longer joinable, so a second call, such as the destructor's,
    // returns at once.
    if (!impl_->thread.joinable()) return;
    // The shutdown runs on the I/O thread because sessions and the registry are used only there.
    asio::post(impl_->io, [impl = impl_.get()] {
        impl->stopped = true;
        beast::error_code ignored;
        impl->acceptor.close(ignored);
        impl->accept_retry.cancel();
        std::vector<std::shared_ptr<Closable>> live;
        // Strong references are taken before any session is shut, so none is destroyed while the
        // registry is walked.
        for (auto& [address, weak] : impl->sessions) {
            if (auto session = weak.lock()) live.push_back(std::move(session));
        }
        for (auto& session : live) session->shut();
    });
    // With the guard gone, io.run() returns once the shut sessions' handlers have completed, and
    // join waits for that.
    impl_->work.reset();
    impl_->thread.join();
}

}  // namespace zephro::http
