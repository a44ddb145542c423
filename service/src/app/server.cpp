/*
 * Builds, wires and tears down one service node. start() checks the data directory, creates Parts,
 * migrates the database and reads the newest event id. It then builds the worker pool,
 * maintenance, tailer, hasher, hub, HTTP server, API and socket context. Maintenance, the tailer
 * and the HTTP server are started only after every part exists. Many parts are linked by lambdas
 * that capture Parts by reference and reach members assigned later, such as p.http and p.sockets,
 * so those members must be set before anything can call the lambdas. stop() shuts the parts down
 * front to back, so incoming work stops before the workers and the database users do.
 */
#include "app/server.h"

#include "api/api.h"
#include "app/maintenance.h"
#include "auth/ended_sessions.h"
#include "auth/password_hasher.h"
#include "common/ids.h"
#include "db/connection.h"
#include "db/migrations.h"
#include "db/sqlite_session.h"
#include "db/worker_pool.h"
#include "domain/images.h"
#include "gateway/event_tailer.h"
#include "gateway/hub.h"
#include "gateway/socket_session.h"
#include "http/http_server.h"
#include "rooms/room_registry.h"
#include "rooms/room_seats.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <system_error>

namespace zephro::app {

namespace {

// Limit on tasks the worker pool will hold in its queue, passed alongside the worker count and
// writes per commit.
constexpr std::size_t max_queued_database_tasks = 20000;
// Per-lane queue limit for the hasher. Once a lane holds this many tasks, hash() and verify()
// return false.
constexpr std::size_t max_waiting_hashes_per_lane = 32;
// Poll period of the event tailer when no commit wakes it earlier.
constexpr auto event_poll_interval = std::chrono::milliseconds(10);

// Returns an error text, or none when the directory exists and a file can be created in it. The
// probe name includes the process id, so two processes checking the same directory do not use the
// same file.
std::optional<std::string> prepare_data_dir(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return "cannot create data directory " + dir.string() + ": " + ec.message();
    const auto probe = dir / (".write-test-" + std::to_string(::getpid()));
    if (!std::ofstream(probe).good()) {
        return "data directory " + dir.string() + " is not writable";
    }
    // The removal result is ignored. A leftover probe file does not affect startup.
    std::filesystem::remove(probe, ec);
    return std::nullopt;
}

std::string default_node_url(const std::string& host, std::uint16_t port) {
    const bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace

// Declared in the order they are built; destroyed in reverse.
struct Server::Parts {
    // Only the members that need config or a fresh id are built here. The unique_ptr members stay
    // empty until start() fills them in order.
    explicit Parts(const ServiceConfig& config)
        : database(db::DatabaseLocation{db::database_file(config.data_dir), config.database_url}),
          events(config.event_log_capacity),
          node_id(new_node_id()),
          login_throttle(config.login_throttle),
          registration_rate(config.registrations_burst, config.registrations_per_second),
          message_rate(config.messages_burst, config.messages_per_second),
          typing_rate(config.typing_burst, config.typing_per_second) {}

    db::Database database;
    gateway::EventLog events;
    std::string node_id;
    std::string node_url;
    auth::LoginThrottle login_throttle;
    RateLimiter registration_rate;
    RateLimiter message_rate;
    RateLimiter typing_rate;
    std::unique_ptr<db::WorkerPool> pool;
    std::unique_ptr<auth::PasswordHasher> hasher;
    std::unique_ptr<gateway::Hub> hub;
    rooms::RoomRegistry rooms;
    std::unique_ptr<gateway::SocketContext> sockets;
    std::unique_ptr<api::Api> api;
    std::unique_ptr<http::HttpServer> http;
    std::unique_ptr<gateway::EventTailer> tailer;
    std::unique_ptr<Maintenance> maintenance;
    // Set only once start() has completed every step, so stop() does nothing after a start that
    // returned an error partway.
    bool running = false;
};

Server::Server(ServiceConfig config) : config_(std::move(config)) {}

Server::~Server() { stop(); }

// Returns the first failing step's error text. Parts built before that step stay in parts_ and are
// destroyed with the Server.
std::optional<std::string> Server::start() {
    if (config_.database_url.empty()) {
        if (auto error = prepare_data_dir(config_.data_dir)) return error;
    }
    parts_ = std::make_unique<Parts>(config_);
    Parts& p = *parts_;
    // Read before the tailer and hub are created. Both start from this id, so events already in
    // the log at startup are not dispatched again.
    std::int64_t newest_event = 0;
    try {
        auto connection = p.database.connect();
        db::migrate(connection->sql());
        newest_event = gateway::EventLog::latest_event_id(connection->sql());
        p.pool =
            std::make_unique<db::WorkerPool>(p.database, config_.database_workers,
                                             max_queued_database_tasks, config_.writes_per_commit);
        p.maintenance = std::make_unique<Maintenance>(
            p.database, p.events, p.node_id, config_.node_timeout, config_.session_lifetime);
        p.tailer = std::make_unique<gateway::EventTailer>(
            p.database,
            [&p](std::vector<gateway::EventLog::Event> events) {
                // The tailer's batch is posted to the HTTP server, so hub dispatch runs in work
                // posted there rather than on the tailer thread.
                p.http->post([&p, events = std::move(events)] { p.hub->dispatch(events); });
            },
            event_poll_interval);
    } catch (const db::Error& error) {
        return "cannot open database " + p.database.location().describe() + ": " + error.what();
    }
    p.hasher = std::make_unique<auth::PasswordHasher>(
        config_.password_hash_cost, config_.max_concurrent_hashes, max_waiting_hashes_per_lane);
    p.hub = std::make_unique<gateway::Hub>(
        newest_event, [&p](std::int64_t event_id, const std::string& instruction) {
            // Room frames first: signalling makes up most of these.
            if (const auto frame = rooms::RoomFrame::parse(instruction)) {
                p.rooms.deliver(event_id, *frame);
            } else if (const auto eviction = rooms::RoomEviction::parse(instruction)) {
                p.rooms.evict(*eviction);
            } else if (const auto ended = auth::EndedSessions::parse(instruction)) {
                // Closes this node's sockets that identified with any of the listed token digests.
                // Text matching none of the three instruction kinds is ignored.
                p.sockets->sockets_by_token.close(*ended);
            }
        });

    http::ServerHooks hooks;
    hooks.on_request = [&p](http::Request request, std::function<void(http::Response)> reply) {
        p.api->handle(std::move(request), std::move(reply));
    };
    hooks.on_websocket = [&p](std::shared_ptr<http::WsConnection> socket) {
        return std::make_shared<gateway::SocketSession>(*p.sockets, std::move(socket));
    };
    // The API picks each request's body limit from its head, for example BodySize::pictures for
    // the profile PATCH route, before the body is read.
    hooks.body_limit = [&p](const http::RequestHead& head) { return p.api->body_limit(head); };
    const http::CorsPolicy cors(config_.allowed_origins);
    // The policy is captured by copy, so the check does not depend on the local cors outliving
    // start().
    hooks.websocket_origin_allowed = [cors](const std::string& origin) {
        return cors.allows(origin);
    };
    p.http = std::make_unique<http::HttpServer>(
        std::move(hooks),
        http::ServerLimits{config_.max_body_bytes, config_.max_frame_bytes,
                           config_.max_unidentified_frame_bytes, config_.identify_timeout,
                           config_.max_connections_per_address});
    if (auto error = p.http->listen(config_.listen_host, config_.listen_port)) return error;

    // The default URL uses port(), which reads from the HTTP server, so it can only be computed
    // after listen() succeeds.
    p.node_url =
        config_.node_url.empty() ? default_node_url(config_.listen_host, port()) : config_.node_url;
    ImagePolicy images{p.node_url, config_.peers, config_.image_origins};
    images.service_urls.push_back(p.node_url);
    try {
        auto connection = p.database.connect();
        // The count is logged only when it is non-zero.
        if (const auto moved = move_inline_images(*connection, images)) {
            std::cerr << "zephro-service: moved " << moved
                      << " inline pictures to the image store\n";
        }
    } catch (const db::Error& error) {
        return "cannot open database " + p.database.location().describe() + ": " + error.what();
    }
    p.api = std::make_unique<api::Api>(
        api::ApiEnv{config_, p.node_url, p.events, p.login_throttle, p.registration_rate,
                    p.message_rate, std::move(images)},
        *p.pool, *p.hasher, cors);
    p.sockets = std::make_unique<gateway::SocketContext>(gateway::SocketContext{
        *p.pool, [&p](std::function<void()> fn) { p.http->post(std::move(fn)); }, *p.hub, p.rooms,
        p.events, p.node_id, config_.media_server, p.message_rate, p.typing_rate,
        config_.max_sockets_per_user, config_.session_lifetime});
    // Every commit wakes the tailer, so new events reach sockets without waiting for the next 10
    // ms poll.
    p.database.set_commit_listener([&p] { p.tailer->wake(); });

    try {
        // Inserts this node's row. A database error here fails start() just like the earlier
        // database steps.
        p.maintenance->start();
    } catch (const db::Error& error) {
        return "cannot open database " + p.database.location().describe() + ": " + error.what();
    }
    p.tailer->start(newest_event);
    p.http->start();
    p.running = true;
    return std::nullopt;
}

// HTTP stops first so no new requests or sockets arrive. The hasher and pool follow, with the pool
// finishing queued tasks, including socket clean-up. The tailer stops next. Maintenance goes last,
// so signing off sees the state left by all queued work.
void Server::stop() {
    if (!parts_ || !parts_->running) return;
    Parts& p = *parts_;
    p.running = false;
    p.http->stop();  // closes every connection; their clean-up goes to the workers
    p.hasher->stop();
    p.pool->stop();  // finishes what is queued
    p.tailer->stop();
    p.maintenance->stop();  // signs this node off
}

// Valid only after start() has built Parts with an HTTP server, since it dereferences both.
std::uint16_t Server::port() const { return parts_->http->port(); }

const std::string& Server::node_url() const { return parts_->node_url; }

// Returns an error text when a database URL is configured, because only the SQLite file of the
// data directory can be checked here.
std::optional<std::string> check_integrity(const ServiceConfig& config) {
    if (!config.database_url.empty()) {
        return "--check-integrity reads the SQLite database of --data; check a PostgreSQL "
               "database with its own tools (amcheck)";
    }
    return db::sqlite_integrity_report(db::database_file(config.data_dir));
}

}  // namespace zephro::app
