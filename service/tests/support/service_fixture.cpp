/*
 * Starts a fresh service in-process for each test, in a temporary data directory and, when the
 * PostgreSQL variable is set, in a schema of its own. It also supplies helpers that drive the
 * service over HTTP and WebSocket. SetUp initialises libsodium, creates the directory and the
 * schema, and opens the database handle. It then builds the configuration, lets configure() amend
 * it, and starts the server; TearDown undoes these in reverse. The helpers build on one another:
 * users are registered, servers created, and members joined through invite links. Sockets all
 * start from identified_socket, which consumes the handshake frames.
 */
#include "support/service_fixture.h"

#include "common/ids.h"
#include "db/postgres_session.h"

#include <sodium.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace zephro::testing {

// mkdtemp replaces the trailing XXXXXX in the string's own buffer, so the returned path is the
// directory it actually created.
std::filesystem::path make_temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zephro-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// The unreserved characters are kept and every other byte becomes %XX, so a space (0x20) turns
// into "%20" and each byte of a multibyte UTF-8 character is encoded separately. Iterating as
// unsigned char keeps isalnum's argument non-negative and c >> 4 within 0..15.
std::string url_encode(const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

namespace {

// The variable names a file that holds the address, not the address itself.
constexpr const char* postgres_env = "ZEPHRO_TEST_POSTGRES";

// The cluster's base URL, as the cluster script wrote it.
std::string postgres_cluster_url() {
    // This is reached only after testing_on_postgresql has found the variable set and non-empty.
    // The file's first line must be a non-empty URL, or the call throws.
    const char* file = std::getenv(postgres_env);
    std::ifstream in(file);
    std::string url;
    if (!std::getline(in, url) || url.empty()) {
        throw std::runtime_error(std::string("no PostgreSQL test cluster address in ") + file);
    }
    return url;
}

// A URL whose sessions work in the given schema.
std::string url_in_schema(const std::string& base, const std::string& schema) {
    // A URL that already has a query, such as "...?sslmode=x", gets "&options=..." appended, and
    // otherwise "?options=..." is used. The %3D is an encoded '=', so libpq's options parameter
    // passes -c search_path=schema to each session.
    const char separator = base.find('?') == std::string::npos ? '?' : '&';
    return base + separator + "options=-csearch_path%3D" + schema;
}

}  // namespace

bool testing_on_postgresql() {
    // An empty value counts as unset, so the suite then runs on SQLite.
    const char* file = std::getenv(postgres_env);
    return file && *file;
}

ServiceConfig ServiceFixture::base_config() const {
    ServiceConfig config;
    config.listen_host = "127.0.0.1";
    // Port 0 lets the OS choose a free port, and port() reads back the one the server actually
    // bound.
    config.listen_port = 0;
    config.data_dir = data_dir_;
    config.database_url = database_url_;
    config.allowed_origins = default_allowed_origins();
    config.password_hash_cost = PasswordHashCost::test;
    // Tests post and type far faster than a person; the rate limits' own tests restore them.
    config.messages_burst = config.typing_burst = 1e6;
    return config;
}

void ServiceFixture::SetUp() {
    // sodium_init returns 1 if already initialised and -1 on failure, so only a negative value
    // fails the test.
    ASSERT_GE(sodium_init(), 0);
    data_dir_ = make_temp_dir();
    if (testing_on_postgresql()) {
        schema_ = "test_" + new_id();
        // The schema is created through a session on the base URL. Only the service and the test's
        // own connections get the schema through database_url_, which stays empty when not on
        // PostgreSQL.
        db::open_postgresql(postgres_cluster_url())->exec("CREATE SCHEMA " + schema_);
        database_url_ = url_in_schema(postgres_cluster_url(), schema_);
    }
    database_ = std::make_unique<db::Database>(
        db::DatabaseLocation{db::database_file(data_dir_), database_url_});
    ServiceConfig config = base_config();
    // configure runs after base_config, so a subclass's settings win, such as Resync's event log
    // capacity of 8.
    configure(config);
    server_ = std::make_unique<app::Server>(config);
    const auto error = server_->start();
    // A fatal assertion here returns from SetUp, and gtest then skips the test body.
    ASSERT_FALSE(error) << *error;
}

void ServiceFixture::TearDown() {
    // The server is stopped before the database handle is released and the schema dropped, because
    // it still uses both. CASCADE removes the tables inside the schema.
    if (server_) server_->stop();
    server_.reset();
    database_.reset();
    if (!schema_.empty()) {
        db::open_postgresql(postgres_cluster_url())->exec("DROP SCHEMA " + schema_ + " CASCADE");
    }
    // Passing an error_code keeps remove_all from throwing during teardown.
    std::error_code ignored;
    std::filesystem::remove_all(data_dir_, ignored);
}

HttpResult ServiceFixture::get(const std::string& target, const TestUser& user) {
    // Each verb sends the user's token. GET and DELETE send an empty body.
    return http_request(port(), "GET", target, "", {.token = user.token});
}

HttpResult ServiceFixture::post(const std::string& target, const Json& body, const TestUser& user) {
    return http_request(port(), "POST", target, to_text(body), {.token = user.token});
}

HttpResult ServiceFixture::patch(const std::string& target, const Json& body,
                                 const TestUser& user) {
    return http_request(port(), "PATCH", target, to_text(body), {.token = user.token});
}

HttpResult ServiceFixture::del(const std::string& target, const TestUser& user) {
    return http_request(port(), "DELETE", target, "", {.token = user.token});
}

// The outsider is registered but never joins. The moderator joins as a member and is then promoted
// directly in the database.
void RankedServerFixture::SetUp() {
    ServiceFixture::SetUp();
    owner = register_user("owner");
    moderator = register_user("moderator");
    member = register_user("member");
    outsider = register_user("outsider");
    server = create_server(owner);
    server_id = server["id"];
    join_server(server, owner, moderator);
    join_server(server, owner, member);
    set_rank(server, moderator, "moderator");
}

TestUser ServiceFixture::register_user(const std::string& nickname) {
    const std::string email = "user" + std::to_string(++next_user_) + "@zephro.test";
    const auto reply = http_request(
        port(), "POST", "/api/register",
        to_text(Json{{"nickname", nickname}, {"email", email}, {"password", "secret"}}));
    if (reply.status != 200) throw std::runtime_error("registration failed: " + reply.body);
    return TestUser{reply.json["user"]["id"], reply.json["token"], nickname};
}

Json ServiceFixture::create_server(const TestUser& owner, const std::string& name) {
    const auto reply = post("/api/servers", Json{{"name", name}}, owner);
    if (reply.status != 200) throw std::runtime_error("server creation failed: " + reply.body);
    return reply.json["server"];
}

void ServiceFixture::join_server(const Json& server, const TestUser& owner, const TestUser& user) {
    const std::string id = server["id"];
    // The invite reply's status is not checked here; a failure there shows up as a failed join
    // below.
    const auto link = post("/api/servers/" + id + "/invite-link", Json::object(), owner);
    const auto joined = post("/api/join-link", Json{{"code", link.json["link"]}}, user);
    if (joined.status != 200) throw std::runtime_error("join failed: " + joined.body);
}

// This goes around the API. The ? placeholders are bound by 1-based index, and exec() returning
// anything but one changed row means the user is not a member of that server.
void ServiceFixture::set_rank(const Json& server, const TestUser& user, const std::string& rank) {
    auto connection = open_database();
    db::Statement update(connection->sql(),
                         "UPDATE members SET role = ? WHERE server_id = ? AND user_id = ?");
    update.bind(1, rank);
    update.bind(2, server["id"].get<std::string>());
    update.bind(3, user.id);
    if (update.exec() != 1) throw std::runtime_error("not a member");
}

void ServiceFixture::run_sql(const std::string& statement) {
    open_database()->sql().exec(statement);
}

// Each request asks for up to 100 messages before the previous page's first message, and each page
// is inserted ahead of what was collected so far. Paging stops when has_more is false or a page is
// empty.
std::vector<Json> ServiceFixture::room_history(const std::string& room_id, const TestUser& user) {
    std::vector<Json> history;
    std::string before;
    for (;;) {
        const auto page = get("/api/messages?room_id=" + room_id + "&limit=100" +
                                  (before.empty() ? "" : "&before=" + before),
                              user);
        if (page.status != 200) throw std::runtime_error("history refused: " + page.body);
        const auto& messages = page.json["messages"];
        history.insert(history.begin(), messages.begin(), messages.end());
        if (!page.json["has_more"].get<bool>() || messages.empty()) return history;
        before = messages[0]["id"];
    }
}

// Each call opens a new connection, and the caller owns it.
std::unique_ptr<db::Connection> ServiceFixture::open_database() { return database_->connect(); }

// Both requests are sent before either status is checked, so the error text joins both bodies.
void ServiceFixture::befriend(const TestUser& a, const TestUser& b) {
    const auto asked = post("/api/users/" + b.id + "/friend-request", Json::object(), a);
    const auto accepted = post("/api/users/" + a.id + "/friend-request/accept", Json::object(), b);
    if (asked.status != 200 || accepted.status != 200) {
        throw std::runtime_error("befriending failed: " + asked.body + accepted.body);
    }
}

// This returns the first text channel in the server object's order and throws if there is none.
// voice_channel does the same for voice.
std::string ServiceFixture::text_channel(const Json& server) {
    for (const auto& channel : server["channels"]) {
        if (channel["type"] == "text") return channel["id"];
    }
    throw std::runtime_error("no text channel");
}

std::string ServiceFixture::voice_channel(const Json& server) {
    for (const auto& channel : server["channels"]) {
        if (channel["type"] == "voice") return channel["id"];
    }
    throw std::runtime_error("no voice channel");
}

// The Identify handshake's two reply frames are consumed here, so tests see only the frames that
// come after them.
std::unique_ptr<WsClient> ServiceFixture::identified_socket(const TestUser& user) {
    auto socket = std::make_unique<WsClient>(port());
    socket->send(Json{{"type", "Identify"}, {"token", user.token}});
    if (!socket->receive_type("Identified")) throw std::runtime_error("not identified");
    if (!socket->receive_type("GlobalVoiceState")) throw std::runtime_error("no voice state");
    return socket;
}

std::unique_ptr<WsClient> ServiceFixture::gateway(const TestUser& user) {
    auto socket = identified_socket(user);
    // No reply to SetStatus is awaited.
    socket->send(Json{{"type", "SetStatus"}, {"status", "online"}});
    return socket;
}

std::unique_ptr<WsClient> ServiceFixture::room_socket(const TestUser& user,
                                                      const std::string& room_id) {
    auto socket = identified_socket(user);
    socket->send(Json{{"type", "JoinRoom"}, {"room_id", room_id}});
    // RoomUsers is consumed here, so tests that inspect it send JoinRoom themselves.
    if (!socket->receive_type("RoomUsers")) throw std::runtime_error("not joined");
    return socket;
}

}  // namespace zephro::testing
