/*
 * Turns the arguments after the program name into a ServiceConfig, with an environment lookup
 * supplying the default data directory and a media server secret. parse_command_line walks the
 * arguments once, and each option checks its value with the small parsers here (whole positive
 * numbers, HOST:PORT, origins, media server addresses) before storing it. The first bad option
 * ends parsing with a CommandLineError. Settings that depend on what was left out (data directory,
 * media server) are settled only after the loop.
 */
#include "config/options.h"

#include "db/connection.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace zephro {

namespace {

// Prefers $XDG_DATA_HOME/zephro-service. An unset or empty XDG_DATA_HOME falls back to
// $HOME/.local/share/zephro-service, and with no usable HOME the path is relative to the working
// directory.
std::filesystem::path default_data_dir(const EnvLookup& env) {
    if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty()) {
        return std::filesystem::path(*xdg) / "zephro-service";
    }
    const auto home = env("HOME");
    return std::filesystem::path(home && !home->empty() ? *home : ".") / ".local" / "share" /
           "zephro-service";
}

// The upper bound for --node-timeout, one hour; the lower bound of 1 comes from parse_positive
// refusing zero.
constexpr std::size_t max_node_timeout_seconds = 3600;

// The whole text must be digits that fit size_t: "12" gives 12, while "12x", "", "-3", "0" and
// values past the type's range give none.
std::optional<std::size_t> parse_positive(const std::string& text) {
    std::size_t number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc() || end != text.data() + text.size() || number == 0) return std::nullopt;
    return number;
}

std::optional<std::pair<std::string, std::uint16_t>> parse_listen(const std::string& text) {
    std::string host;
    std::string port_text;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        // Checks that close + 1 is in range before reading text[close + 1], so "[::1]" and
        // "[::1]x80" are both refused.
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            return std::nullopt;
        }
        host = text.substr(1, close - 1);
        port_text = text.substr(close + 2);
    } else {
        const auto colon = text.rfind(':');
        if (colon == std::string::npos) return std::nullopt;
        host = text.substr(0, colon);
        port_text = text.substr(colon + 1);
    }
    // Parsed as unsigned and checked against 65535 before the cast, so the narrowing to uint16_t
    // never wraps.
    unsigned port = 0;
    const auto [end, ec] =
        std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (host.empty() || port_text.empty() || ec != std::errc() ||
        end != port_text.data() + port_text.size() || port > 65535) {
        return std::nullopt;
    }
    return std::pair{host, static_cast<std::uint16_t>(port)};
}

// Origin of any scheme ("zephro-app://main" as well as "http://localhost:5173").
std::optional<std::string> normalise_any_origin(const std::string& text) {
    std::string origin = text;
    while (!origin.empty() && origin.back() == '/') origin.pop_back();
    const auto sep = origin.find("://");
    if (sep == std::string::npos || sep == 0 || sep + 3 >= origin.size()) return std::nullopt;
    if (origin.find('/', sep + 3) != std::string::npos) return std::nullopt;
    return origin;
}

bool is_media_server_url(const std::string& text) {
    for (const char* scheme : {"ws://", "wss://", "http://", "https://"}) {
        if (text.starts_with(scheme) && text.size() > std::string_view(scheme).size()) return true;
    }
    return false;
}

}  // namespace

// Built on the first call and returned by reference. parse_command_line starts each config from a
// copy and appends --allow-origin values to it, so these origins are always allowed.
const std::vector<std::string>& default_allowed_origins() {
    static const std::vector<std::string> origins = {"zephro-app://main", "http://localhost:5173",
                                                     "http://127.0.0.1:5173"};
    return origins;
}

std::optional<std::string> normalise_http_origin(const std::string& text) {
    auto origin = normalise_any_origin(text);
    if (!origin || !(origin->starts_with("http://") || origin->starts_with("https://"))) {
        return std::nullopt;
    }
    return origin;
}

std::string usage_text() {
    return "usage: zephro-service [--listen HOST:PORT] [--data DIR | --database URL]\n"
           "                      [--node-url URL]\n"
           "                      [--peer URL ...] [--allow-origin ORIGIN ...]\n"
           "                      [--image-origin ORIGIN ...]\n"
           "                      [--updates-dir DIR] [--livekit-url URL --livekit-key KEY]\n"
           "       zephro-service --check-integrity [--data DIR]\n"
           "\n"
           "  --listen HOST:PORT      address to serve on (default 127.0.0.1:3001; port 0 picks "
           "one)\n"
           "  --data DIR              data directory (default $XDG_DATA_HOME/zephro-service)\n"
           "  --database URL          keep the data in PostgreSQL (postgresql://…) instead of\n"
           "                          the SQLite file in the data directory; the password is\n"
           "                          better given as PGPASSWORD or in ~/.pgpass\n"
           "  --node-url URL          this node's public origin, as listed in /api/nodes\n"
           "  --peer URL              another node of the same service (repeatable)\n"
           "  --allow-origin ORIGIN   a web origin allowed to call the service (repeatable);\n"
           "                          zephro-app://main and the dev server on port 5173 always "
           "are\n"
           "  --image-origin ORIGIN   an https origin avatars and banners may point to\n"
           "                          (repeatable); without it any https address is allowed\n"
           "  --max-connections-per-address N   open connections from one address (128)\n"
           "  --registrations-per-hour N        new accounts from one address (60)\n"
           "  --messages-per-second N           messages a user may send (5; bursts of 20)\n"
           "  --node-timeout SECONDS            silence after which the other nodes take a\n"
           "                                    node for dead (20)\n"
           "  --writes-per-commit N             writes arriving together that may share one\n"
           "                                    commit (256; 1 commits each on its own)\n"
           "  --updates-dir DIR       serve /updates/latest.json and the packages it names\n"
           "  --livekit-url URL       LiveKit media server for voice (ws://, wss://, http://,\n"
           "                          https://); needs --livekit-key and a secret\n"
           "  --livekit-key KEY       LiveKit API key\n"
           "  --livekit-secret SECRET LiveKit API secret; better given in the environment as\n"
           "                          ZEPHRO_LIVEKIT_SECRET\n"
           "  --password-hash-cost interactive|test\n"
           "                          Argon2id cost; `test` is for test suites only\n"
           "  --check-integrity       check the database and exit (0 when it is sound)\n";
}

// Single-valued options keep their last occurrence, while --peer, --allow-origin and
// --image-origin accumulate, duplicates included. --help and --check-integrity only set the
// command, so parsing goes on, a later bad option still gives an error, and whichever of the two
// comes last wins.
std::variant<ParsedCommandLine, CommandLineError> parse_command_line(
    const std::vector<std::string>& args, const EnvLookup& env) {
    ParsedCommandLine parsed;
    ServiceConfig& config = parsed.config;
    config.allowed_origins = default_allowed_origins();
    // The default data directory is filled after the loop only when --data was absent, even if
    // --database was given.
    bool data_given = false;
    MediaServerConfig media;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Takes the next argument as this option's value by advancing i, so the loop skips it. At
        // the end of the arguments it gives none and the option reports its error. A following
        // flag is taken as the value: "--data --peer" names a directory "--peer".
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (flag == "--help" || flag == "-h") {
            parsed.command = Command::help;
        } else if (flag == "--check-integrity") {
            parsed.command = Command::check_integrity;
        } else if (flag == "--listen") {
            const auto text = value();
            const auto listen = text ? parse_listen(*text) : std::nullopt;
            if (!listen) return CommandLineError{"--listen needs HOST:PORT, e.g. 127.0.0.1:3001"};
            config.listen_host = listen->first;
            config.listen_port = listen->second;
        } else if (flag == "--data") {
            const auto text = value();
            if (!text || text->empty()) return CommandLineError{"--data needs a directory"};
            config.data_dir = *text;
            data_given = true;
        } else if (flag == "--database") {
            const auto text = value();
            if (!text || !db::is_postgresql_url(*text)) {
                return CommandLineError{
                    "--database needs a postgresql:// URL, e.g. "
                    "postgresql://zephro@db.example.org/zephro"};
            }
            config.database_url = *text;
        } else if (flag == "--node-url" || flag == "--peer") {
            const auto text = value();
            const auto origin = text ? normalise_http_origin(*text) : std::nullopt;
            if (!origin) {
                return CommandLineError{flag +
                                        " needs an http:// or https:// origin, e.g. "
                                        "http://127.0.0.1:3002"};
            }
            if (flag == "--node-url") {
                config.node_url = *origin;
            } else {
                config.peers.push_back(*origin);
            }
        } else if (flag == "--allow-origin") {
            const auto text = value();
            const auto origin = text ? normalise_any_origin(*text) : std::nullopt;
            if (!origin) {
                return CommandLineError{
                    "--allow-origin needs an origin, e.g. http://127.0.0.1:4173"};
            }
            config.allowed_origins.push_back(*origin);
        } else if (flag == "--image-origin") {
            const auto text = value();
            const auto origin = text ? normalise_http_origin(*text) : std::nullopt;
            // normalise_http_origin lets http through too, so https is demanded separately here.
            if (!origin || !origin->starts_with("https://")) {
                return CommandLineError{
                    "--image-origin needs an https:// origin, e.g. https://images.example.org"};
            }
            config.image_origins.push_back(*origin);
        } else if (flag == "--updates-dir") {
            const auto text = value();
            if (!text || text->empty()) return CommandLineError{"--updates-dir needs a directory"};
            config.updates_dir = *text;
        } else if (flag == "--livekit-url") {
            const auto text = value();
            if (!text || !is_media_server_url(*text)) {
                return CommandLineError{
                    "--livekit-url needs a ws://, wss://, http:// or https:// address"};
            }
            media.url = *text;
        } else if (flag == "--livekit-key" || flag == "--livekit-secret") {
            const auto text = value();
            // An empty value is refused like a missing one. The conditional expression below
            // assigns to whichever member the flag names.
            if (!text || text->empty()) return CommandLineError{flag + " needs a value"};
            (flag == "--livekit-key" ? media.api_key : media.api_secret) = *text;
        } else if (flag == "--max-connections-per-address" || flag == "--registrations-per-hour" ||
                   flag == "--messages-per-second" || flag == "--writes-per-commit") {
            const auto text = value();
            const auto number = text ? parse_positive(*text) : std::nullopt;
            if (!number) return CommandLineError{flag + " needs a positive whole number"};
            if (flag == "--max-connections-per-address") {
                config.max_connections_per_address = *number;
            } else if (flag == "--registrations-per-hour") {
                // An hourly count becomes a per-second refill rate, and the burst rises to the
                // count when larger. 120 gives 1/30 per second with burst 120, while 10 gives
                // 10/3600 per second and keeps burst 60. The burst only grows, so repeating the
                // option never lowers it.
                config.registrations_per_second = static_cast<double>(*number) / 3600;
                config.registrations_burst =
                    std::max(config.registrations_burst, static_cast<double>(*number));
            } else if (flag == "--writes-per-commit") {
                config.writes_per_commit = *number;
            } else {
                // The burst becomes the larger of the current burst and the rate: 50 gives a burst
                // of 50, and 3 keeps 20.
                config.messages_per_second = static_cast<double>(*number);
                config.messages_burst =
                    std::max(config.messages_burst, static_cast<double>(*number));
            }
        } else if (flag == "--node-timeout") {
            const auto text = value();
            const auto seconds = text ? parse_positive(*text) : std::nullopt;
            if (!seconds || *seconds > max_node_timeout_seconds) {
                return CommandLineError{
                    "--node-timeout needs a whole number of seconds from 1 to " +
                    std::to_string(max_node_timeout_seconds)};
            }
            config.node_timeout = std::chrono::seconds(*seconds);
        } else if (flag == "--password-hash-cost") {
            const auto text = value();
            // value() is optional, and comparing an empty optional with a literal is false, so a
            // missing value reaches the error branch.
            if (text == "interactive") {
                config.password_hash_cost = PasswordHashCost::interactive;
            } else if (text == "test") {
                config.password_hash_cost = PasswordHashCost::test;
            } else {
                return CommandLineError{"--password-hash-cost is `interactive` or `test`"};
            }
        } else {
            return CommandLineError{"unknown option " + flag};
        }
    }
    if (!data_given) config.data_dir = default_data_dir(env);
    // Any one of the three settings switches this check on. The environment supplies the secret
    // only when the command line gave none, and an empty environment value counts as missing. The
    // media server is configured only when url, key and secret are all non-empty; with none given
    // there is no media server.
    if (!media.url.empty() || !media.api_key.empty() || !media.api_secret.empty()) {
        if (media.api_secret.empty()) media.api_secret = env(media_server_secret_env).value_or("");
        if (media.url.empty() || media.api_key.empty() || media.api_secret.empty()) {
            return CommandLineError{std::string("the media server needs --livekit-url, "
                                                "--livekit-key and a secret (--livekit-secret "
                                                "or ") +
                                    media_server_secret_env + ")"};
        }
        config.media_server = std::move(media);
    }
    return parsed;
}

}  // namespace zephro
