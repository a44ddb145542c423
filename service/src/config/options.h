#pragma once

#include "auth/login_throttle.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zephro {

// Argon2id work factor. `test` is the library's minimum and exists only so the test suites
// do not spend ~170 ms per sign-in; a deployment always uses `interactive`.
enum class PasswordHashCost { interactive, test };

// The LiveKit media server voice calls go through when it is configured.
struct MediaServerConfig {
    std::string url;  // what clients connect to, ws(s):// or http(s)://
    std::string api_key;
    std::string api_secret;  // signs the access tokens; never logged
};

// The environment variable that may carry the media server's secret instead of the command
// line, where other local users could read it.
constexpr const char* media_server_secret_env = "ZEPHRO_LIVEKIT_SECRET";

struct ServiceConfig {
    std::string listen_host = "127.0.0.1";
    std::uint16_t listen_port = 3001;
    std::filesystem::path data_dir;
    std::string database_url;  // a PostgreSQL database instead of the SQLite file in data_dir
    std::string node_url;  // this node's public origin; derived from the listen address when empty
    std::vector<std::string> peers;
    std::vector<std::string> allowed_origins;
    std::vector<std::string> image_origins;  // https origins pictures may point to; empty: any
    PasswordHashCost password_hash_cost = PasswordHashCost::interactive;
    std::optional<std::filesystem::path> updates_dir;  // serves /updates/ when set
    std::optional<MediaServerConfig> media_server;     // voice through LiveKit when set
    // How long a node may go without renewing its lease before the others take it for dead
    // (its users go offline and leave voice and rooms).
    std::chrono::milliseconds node_timeout = std::chrono::seconds(20);

    // Limits and sizes; not command-line options.
    std::size_t max_body_bytes = 2 * 1024 * 1024;  // signed-in routes that carry pictures
    std::size_t max_small_body_bytes = 64 * 1024;  // every other request
    std::size_t max_frame_bytes = 256 * 1024;
    std::size_t database_workers = 2;
    std::size_t max_concurrent_hashes = 1;
    std::int64_t event_log_capacity = 100000;  // replayable events kept for resync

    // Limits against hostile or runaway clients; service/README.md lists them all.
    std::size_t max_connections_per_address = 128;
    std::size_t max_sockets_per_user = 32;
    std::chrono::seconds identify_timeout{10};
    std::size_t max_unidentified_frame_bytes = 8 * 1024;
    auth::LoginThrottleLimits login_throttle;
    double registrations_burst = 60;  // per address, refilled at one a minute
    double registrations_per_second = 1.0 / 60;
    double messages_burst = 20;  // per user, refilled at five a second
    double messages_per_second = 5;
    double typing_burst = 3;  // typing marks per user, refilled at one a second
    double typing_per_second = 1;
    // Writes that arrive together share one commit, up to this many (1: each its own commit).
    std::size_t writes_per_commit = 256;
    std::chrono::milliseconds session_lifetime = std::chrono::hours(24 * 30);  // since last use
};

enum class Command { serve, check_integrity, help };

struct ParsedCommandLine {
    Command command = Command::serve;
    ServiceConfig config;
};

struct CommandLineError {
    std::string message;
};

using EnvLookup = std::function<std::optional<std::string>(const char*)>;

// Parses the arguments after the program name. Never throws.
std::variant<ParsedCommandLine, CommandLineError> parse_command_line(
    const std::vector<std::string>& args, const EnvLookup& env);

std::string usage_text();

// Origins the desktop host and the interface's dev server use.
const std::vector<std::string>& default_allowed_origins();

// "http(s)://host[:port]" with trailing slashes removed; none when it is not such an origin.
std::optional<std::string> normalise_http_origin(const std::string& text);

}  // namespace zephro
