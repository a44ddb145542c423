#pragma once

#include "app/server.h"
#include "config/options.h"
#include "db/connection.h"
#include "support/test_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zephro::testing {

struct TestUser {
    std::string id;
    std::string token;
    std::string nickname;
};

// A real zephro-service started in-process on an ephemeral loopback port with a fresh data
// directory, and helpers that talk HTTP and WebSocket to it.
class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adjusts the configuration before the server starts.
    virtual void configure(ServiceConfig&) {}

    std::uint16_t port() const { return server_->port(); }
    const std::filesystem::path& data_dir() const { return data_dir_; }
    ServiceConfig base_config() const;

    HttpResult get(const std::string& target, const TestUser& user);
    HttpResult post(const std::string& target, const Json& body, const TestUser& user);
    HttpResult patch(const std::string& target, const Json& body, const TestUser& user);
    HttpResult del(const std::string& target, const TestUser& user);

    TestUser register_user(const std::string& nickname);
    // A new server of the owner; the reply's server object.
    Json create_server(const TestUser& owner, const std::string& name = "Сервер");
    // Makes the user a member through an invite link of the owner.
    void join_server(const Json& server, const TestUser& owner, const TestUser& user);
    // Sets a member's rank directly in the database.
    void set_rank(const Json& server, const TestUser& user, const std::string& rank);
    // Runs a statement on the database directly, e.g. to let a ban or a time-out run out.
    void run_sql(const std::string& statement);
    // Every message of the room, oldest first, paging back through the whole history.
    std::vector<Json> room_history(const std::string& room_id, const TestUser& user);
    // A connection of the test's own to the service's database.
    std::unique_ptr<db::Connection> open_database();
    // The service's database, for parts of the test's own (a writer, a second node).
    db::Database& database() { return *database_; }
    // Makes the two users friends through a request and its acceptance.
    void befriend(const TestUser& a, const TestUser& b);
    static std::string text_channel(const Json& server);
    static std::string voice_channel(const Json& server);

    // A socket that has been identified (its "Identified" and "GlobalVoiceState" read).
    std::unique_ptr<WsClient> identified_socket(const TestUser& user);
    // A gateway socket that has also announced presence, so it counts as online.
    std::unique_ptr<WsClient> gateway(const TestUser& user);
    // A room socket joined to the room (its "RoomUsers" read).
    std::unique_ptr<WsClient> room_socket(const TestUser& user, const std::string& room_id);

private:
    std::filesystem::path data_dir_;
    std::string schema_;        // the test's schema on PostgreSQL
    std::string database_url_;  // empty on SQLite
    std::unique_ptr<db::Database> database_;
    std::unique_ptr<app::Server> server_;
    int next_user_ = 0;
};

// The suite runs on SQLite, or on PostgreSQL when ZEPHRO_TEST_POSTGRES names the file in
// which tests/support/postgres-cluster wrote the address of a running throw-away cluster;
// each test then gets a schema of its own there.
bool testing_on_postgresql();

// A server with its owner, a moderator and a plain member, and a user outside it.
class RankedServerFixture : public ServiceFixture {
protected:
    void SetUp() override;

    TestUser owner, moderator, member, outsider;
    Json server;
    std::string server_id;
};

// Three members of one server with a voice channel, alice its owner, on top of any fixture.
template <typename Fixture>
class WithVoiceParty : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        alice = this->register_user("alice");
        bob = this->register_user("bob");
        carol = this->register_user("carol");
        server = this->create_server(alice);
        this->join_server(server, alice, bob);
        this->join_server(server, alice, carol);
        voice = Fixture::voice_channel(server);
    }

    TestUser alice, bob, carol;
    Json server;
    std::string voice;
};

std::filesystem::path make_temp_dir();

// Percent-encodes a text for a path segment or query value.
std::string url_encode(const std::string& text);

}  // namespace zephro::testing
