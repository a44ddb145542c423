/*
 * Unit tests for parse_command_line, run without the process environment. env_of builds the
 * environment lookup from a map, and parse_ok expects the parse to succeed before returning its
 * config. The tests cover defaults, every flag, messages for bad flags, the opt-in updates and
 * media-server settings, and the help and integrity-check commands.
 */
#include "config/options.h"

#include <gtest/gtest.h>

#include <map>

namespace zephro {
namespace {

EnvLookup env_of(std::map<std::string, std::string> values) {
    // The map is captured by value, so the lookup stays valid after the argument is gone.
    return [values](const char* name) -> std::optional<std::string> {
        const auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

// The default environment has only HOME, so data_dir derives from it.
ServiceConfig parse_ok(const std::vector<std::string>& args,
                       const EnvLookup& env = env_of({{"HOME", "/home/u"}})) {
    const auto parsed = parse_command_line(args, env);
    // If the parse failed, the expectation reports it and std::get then throws
    // std::bad_variant_access, ending the test.
    EXPECT_TRUE(std::holds_alternative<ParsedCommandLine>(parsed));
    return std::get<ParsedCommandLine>(parsed).config;
}

TEST(CommandLine, DefaultsServeTheDesktopClientLocally) {
    const auto config = parse_ok({});
    EXPECT_EQ(config.listen_host, "127.0.0.1");
    EXPECT_EQ(config.listen_port, 3001);
    // Without XDG_DATA_HOME the data directory is HOME/.local/share plus the service's directory
    // name; with it, XDG_DATA_HOME plus that name.
    EXPECT_EQ(config.data_dir, "/home/u/.local/share/zephro-service");
    EXPECT_EQ(config.allowed_origins, default_allowed_origins());
    EXPECT_EQ(config.password_hash_cost, PasswordHashCost::interactive);
    EXPECT_EQ(parse_ok({}, env_of({{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}})).data_dir,
              "/xdg/zephro-service");
}

TEST(CommandLine, ReadsEveryOption) {
    const auto config =
        parse_ok({"--listen", "[::1]:0", "--data", "/srv/z", "--node-url", "https://a.example/",
                  "--peer", "http://b:3002", "--peer", "http://c:3003//", "--allow-origin",
                  "http://127.0.0.1:4173", "--password-hash-cost", "test", "--node-timeout", "7"});
    // The IPv6 host loses its brackets, and port 0 is accepted.
    EXPECT_EQ(config.listen_host, "::1");
    EXPECT_EQ(config.listen_port, 0);
    EXPECT_EQ(config.data_dir, "/srv/z");
    EXPECT_EQ(config.node_url, "https://a.example");
    EXPECT_EQ(config.peers, (std::vector<std::string>{"http://b:3002", "http://c:3003"}));
    // An extra origin is appended after the defaults instead of replacing them.
    EXPECT_EQ(config.allowed_origins.back(), "http://127.0.0.1:4173");
    EXPECT_EQ(config.password_hash_cost, PasswordHashCost::test);
    EXPECT_EQ(config.node_timeout, std::chrono::seconds(7));
}

TEST(CommandLine, RefusesBadFlagsWithAClearMessage) {
    // Each case must fail with a message containing message_part. 70000 exceeds the largest TCP
    // port, 65535, and the last two cases give only two of the three media-server settings.
    const struct {
        std::vector<std::string> args;
        std::string message_part;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--listen"}, "--listen needs HOST:PORT"},
        {{"--listen", "127.0.0.1"}, "--listen needs HOST:PORT"},
        {{"--listen", "127.0.0.1:70000"}, "--listen needs HOST:PORT"},
        {{"--listen", ":3001"}, "--listen needs HOST:PORT"},
        {{"--data", ""}, "--data needs a directory"},
        {{"--peer", "ftp://x"}, "--peer needs an http:// or https:// origin"},
        {{"--node-url", "http://x/path"}, "--node-url needs an http:// or https:// origin"},
        {{"--allow-origin", "nonsense"}, "--allow-origin needs an origin"},
        {{"--password-hash-cost", "fast"}, "--password-hash-cost is"},
        {{"--updates-dir", ""}, "--updates-dir needs a directory"},
        {{"--node-timeout", "0"}, "--node-timeout needs a whole number of seconds from 1"},
        {{"--node-timeout", "99999"}, "--node-timeout needs a whole number of seconds from 1"},
        {{"--livekit-url", "livekit.local:7880"}, "--livekit-url needs a ws://"},
        {{"--livekit-url", "wss://lk", "--livekit-key", "k"}, "needs --livekit-url, --livekit-key"},
        {{"--livekit-key", "k", "--livekit-secret", "s"}, "needs --livekit-url, --livekit-key"},
    };
    for (const auto& c : cases) {
        // An empty environment, so there is no HOME and no media-server secret.
        const auto parsed = parse_command_line(c.args, env_of({}));
        // The first argument identifies the failing case.
        ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed)) << c.args[0];
        EXPECT_NE(std::get<CommandLineError>(parsed).message.find(c.message_part),
                  std::string::npos)
            << std::get<CommandLineError>(parsed).message;
    }
}

TEST(CommandLine, UpdatesAndTheMediaServerAreOptIn) {
    const auto plain = parse_ok({}, env_of({{"ZEPHRO_LIVEKIT_SECRET", "s3cret"}}));
    EXPECT_FALSE(plain.updates_dir);
    EXPECT_FALSE(plain.media_server);  // a secret alone configures nothing

    // With url and key on the command line, the secret is taken from the environment.
    const auto config = parse_ok({"--updates-dir", "/srv/updates", "--livekit-url",
                                  "wss://lk.example", "--livekit-key", "APIkey"},
                                 env_of({{"ZEPHRO_LIVEKIT_SECRET", "from-env"}}));
    EXPECT_EQ(config.updates_dir, "/srv/updates");
    ASSERT_TRUE(config.media_server);
    EXPECT_EQ(config.media_server->url, "wss://lk.example");
    EXPECT_EQ(config.media_server->api_key, "APIkey");
    EXPECT_EQ(config.media_server->api_secret, "from-env");

    // The command line wins over the environment.
    EXPECT_EQ(parse_ok({"--livekit-url", "http://127.0.0.1:7880", "--livekit-key", "k",
                        "--livekit-secret", "flag"},
                       env_of({{"ZEPHRO_LIVEKIT_SECRET", "from-env"}}))
                  .media_server->api_secret,
              "flag");
}

TEST(CommandLine, HelpAndIntegrityCheckAreCommands) {
    // --help parses as the help command.
    EXPECT_EQ(std::get<ParsedCommandLine>(parse_command_line({"--help"}, env_of({}))).command,
              Command::help);
    // --check-integrity is a command that other options such as --data can accompany.
    EXPECT_EQ(std::get<ParsedCommandLine>(
                  parse_command_line({"--check-integrity", "--data", "/d"}, env_of({})))
                  .command,
              Command::check_integrity);
}

}  // namespace
}  // namespace zephro
