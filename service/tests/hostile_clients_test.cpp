// What a public service must survive: hostile bodies and frames, floods of sign-ins and
// connections, idle sockets. Every refusal leaves the process answering others.
#include "support/service_fixture.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <thread>

namespace zephro::testing {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Far deeper than any real message; a tree this deep once ended the process when copied.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

class HostileClients : public ServiceFixture {
protected:
    // The limits are lowered so each one can be reached within a few requests. The message burst
    // and rate are copied from a default-constructed ServiceConfig, so those two keep
    // ServiceConfig's defaults here.
    void configure(ServiceConfig& config) override {
        config.identify_timeout = std::chrono::seconds(1);
        config.max_connections_per_address = 8;
        config.max_sockets_per_user = 3;
        config.login_throttle.free_address_failures = 8;
        config.registrations_burst = 3;
        const ServiceConfig defaults;
        config.messages_burst = defaults.messages_burst;
        config.messages_per_second = defaults.messages_per_second;
    }

    void SetUp() override {
        ServiceFixture::SetUp();
        user = register_user("user");
    }

    // False when the health check is refused, however (a connection closed at once throws).
    bool still_serving(const std::string& from = "127.0.0.1") {
        try {
            return http_request(port(), "GET", "/api/health", "", {.from_address = from}).status ==
                   200;
        } catch (const std::exception&) {
            return false;
        }
    }

    // Takes a source address, so throttles kept per address can be driven from one address and
    // checked from another.
    HttpResult login(const std::string& email, const std::string& password,
                     const std::string& from) {
        return http_request(port(), "POST", "/api/login",
                            to_text(Json{{"email", email}, {"password", password}}),
                            {.from_address = from});
    }

    TestUser user;
};

// Each case must get its expected status with a string "error" field, and the health check must
// answer afterwards. This shows the refusal did not end the process.
TEST_F(HostileClients, RefusedRequestsLeaveTheServiceAnswering) {
    const std::string png_named_gif =
        "data:image/png;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";
    const struct {
        const char* name;
        std::string method;
        std::string target;
        std::string body;
        bool signed_in;
        int status;
    } cases[] = {
        {"deep invited server", "POST", "/api/servers/invite",
         "{\"to_id\":\"x\",\"server\":" + nested(30000) + "}", true, 400},
        {"deep channel list", "POST", "/api/servers",
         "{\"name\":\"x\",\"channels\":[" + nested(100000) + "]}", true, 400},
        {"deep sign-in", "POST", "/api/login", "{\"email\":" + nested(65) + "}", false, 400},
        {"deep registration", "POST", "/api/register", nested(30000), false, 400},
        {"script avatar", "PATCH", "/api/users/" + user.id,
         to_text(Json{{"avatar", "javascript:alert(1)"}}), true, 400},
        {"html as avatar", "PATCH", "/api/users/" + user.id,
         to_text(Json{{"avatar", "data:text/html;base64,PHNjcmlwdD4="}}), true, 400},
        {"bytes not of the named type", "PATCH", "/api/users/" + user.id,
         to_text(Json{{"banner", png_named_gif}}), true, 400},
        {"plain http banner elsewhere", "PATCH", "/api/users/" + user.id,
         to_text(Json{{"banner", "http://tracker.example/p.png"}}), true, 400},
    };
    for (const auto& c : cases) {
        // Cases that are not signed in send an empty token.
        const auto reply = http_request(port(), c.method, c.target, c.body,
                                        {.token = c.signed_in ? user.token : ""});
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
        EXPECT_TRUE(reply.json["error"].is_string()) << c.name;
        EXPECT_TRUE(still_serving()) << c.name;
    }
    // Only "chunked" alone says where a body ends.
    const auto reply = raw_exchange(port(),
                                    "POST /api/login HTTP/1.1\r\nHost: x\r\n"
                                    "Transfer-Encoding: chunked, identity\r\n\r\n"
                                    "{\"email\":\"a@b.c\",\"password\":\"secret\"}");
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 400")) << reply;
    EXPECT_TRUE(still_serving());
}

// Large bodies only reach the signed-in routes that carry pictures; every other body is
// refused from its header, before the I/O thread reads it.
TEST_F(HostileClients, LargeBodiesAreRefusedBeforeTheyAreRead) {
    const std::string auth = "Authorization: Bearer " + user.token + "\r\n";
    const struct {
        const char* name;
        std::string head;  // request line and headers; no body follows
    } announced[] = {
        {"sign-in", "POST /api/login HTTP/1.1\r\nContent-Length: 1000000\r\n"},
        {"registration", "POST /api/register HTTP/1.1\r\nContent-Length: 100000\r\n"},
        {"picture route without a token",
         "PATCH /api/users/" + user.id + " HTTP/1.1\r\nContent-Length: 1000000\r\n"},
        {"signed-in route without pictures",
         "POST /api/servers/invite HTTP/1.1\r\n" + auth + "Content-Length: 100000\r\n"},
        {"picture route past the picture limit",
         "PATCH /api/users/" + user.id + " HTTP/1.1\r\n" + auth + "Content-Length: 3000000\r\n"},
    };
    for (const auto& c : announced) {
        // Only the head is sent. A 413 therefore has to come from the announced Content-Length
        // alone, before any body arrives.
        const auto reply = raw_exchange(port(), c.head + "Host: x\r\n\r\n");
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 413")) << c.name << ": " << reply;
        EXPECT_TRUE(still_serving()) << c.name;
    }
    // A chunked body is cut off once it passes the limit.
    std::string chunked =
        "POST /api/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Five chunks of 0x4000 bytes make 81920 bytes, so the sign-in limit lies below that total.
    for (int i = 0; i < 5; ++i) chunked += "4000\r\n" + std::string(0x4000, ' ') + "\r\n";
    EXPECT_TRUE(raw_exchange(port(), chunked).starts_with("HTTP/1.1 413"));
    // A signed-in picture route reads a picture-sized body (refused here only for its bytes).
    const auto avatar =
        patch("/api/users/" + user.id,
              Json{{"avatar", "data:image/png;base64," + std::string(400000, 'A')}}, user);
    // A 400 rather than 413 shows this body was read in full and judged by its content.
    EXPECT_EQ(avatar.status, 400) << avatar.body;
}

// Past a small allowance of refused requests, an address's new connections are read one at a
// time, a second apart, so a flood of refused bodies costs the service little; other addresses
// are served as before.
TEST_F(HostileClients, AnAddressSendingRefusedRequestsIsSlowedDownAlone) {
    const std::string oversized =
        "POST /api/login HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n";
    const std::string flooder = "127.0.0.9";
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(raw_exchange(port(), oversized, flooder).starts_with("HTTP/1.1 413")) << i;
    }
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(raw_exchange(port(), oversized, flooder).starts_with("HTTP/1.1 413"));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 500ms);
    EXPECT_TRUE(still_serving("127.0.0.10"));
}

TEST_F(HostileClients, RepliesAreNotSniffedOrCached) {
    auto me = get("/api/me", user);
    EXPECT_EQ(me.headers["x-content-type-options"], "nosniff");
    EXPECT_EQ(me.headers["cache-control"], "no-store");
}

TEST_F(HostileClients, HostileFramesAreRefusedAndIdleSocketsCut) {
    auto socket = identified_socket(user);
    // A Resync frame whose last_seq is an array nested 100000 deep must get an Error whose message
    // contains the nesting text checked below.
    socket->send_text("{\"type\":\"Resync\",\"last_seq\":" + nested(100000) + "}");
    const auto error = socket->receive_type("Error");
    ASSERT_TRUE(error);
    EXPECT_NE((*error)["message"].get<std::string>().find("вложенность"), std::string::npos);
    socket->send(Json{{"type", "Resync"}, {"last_seq", 0}});
    EXPECT_TRUE(socket->receive_type("ResyncDone"));  // the same socket goes on

    // Before Identify only small frames are read, and only for a while.
    WsClient big_before_identify(port());
    // An Identify frame carrying a 20000-character token is too big to be read before
    // identification, so the socket is closed.
    big_before_identify.send_text("{\"type\":\"Identify\",\"token\":\"" + std::string(20000, 'x') +
                                  "\"}");
    EXPECT_TRUE(big_before_identify.closed_with());
    WsClient silent(port());
    // With identify_timeout at one second, a socket that never identifies is closed with 1008
    // within the five seconds allowed.
    EXPECT_EQ(silent.closed_with(5s), 1008);
    EXPECT_TRUE(still_serving());
}

TEST_F(HostileClients, ConnectionsAreCappedPerAddressAndPerUser) {
    asio::io_context io;
    std::vector<tcp::socket> idle;
    for (int i = 0; i < 8; ++i) {
        idle.emplace_back(io);
        idle.back().open(tcp::v4());
        idle.back().bind(tcp::endpoint(asio::ip::make_address("127.0.0.2"), 0));
        idle.back().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port()));
    }
    EXPECT_FALSE(still_serving("127.0.0.2"));  // the ninth is closed at once
    EXPECT_TRUE(still_serving("127.0.0.1"));   // others are not affected
    // Clearing the vector closes the eight connections.
    idle.clear();

    std::vector<std::unique_ptr<WsClient>> sockets;
    // Three identified sockets fill this user's cap of three, so a fourth Identify with the same
    // token is closed with 1008.
    for (int i = 0; i < 3; ++i) sockets.push_back(identified_socket(user));
    WsClient fourth(port());
    fourth.send(Json{{"type", "Identify"}, {"token", user.token}});
    EXPECT_EQ(fourth.closed_with(), 1008);
    sockets.pop_back();
    EXPECT_NO_THROW(identified_socket(user));  // a freed place can be taken again
}

TEST_F(HostileClients, FailedSignInsSlowDownTheirAccountAndAddress) {
    const std::string email = "user1@zephro.test";
    for (int i = 0; i < 6; ++i) EXPECT_EQ(login(email, "wrong-one", "127.0.0.3").status, 401);
    const auto refused = login(email, "secret", "127.0.0.3");
    EXPECT_EQ(refused.status, 429);
    ASSERT_TRUE(refused.headers.contains("retry-after"));
    std::this_thread::sleep_for(std::chrono::seconds(std::stoi(refused.headers.at("retry-after"))));
    EXPECT_EQ(login(email, "secret", "127.0.0.3").status, 200);

    // Guessing addresses from one place stops that place only.
    for (int i = 0; i < 9; ++i) {
        login("nobody" + std::to_string(i) + "@zephro.test", "secret", "127.0.0.4");
    }
    EXPECT_EQ(login("nobody@zephro.test", "secret", "127.0.0.4").status, 429);
    EXPECT_EQ(login(email, "secret", "127.0.0.1").status, 200);
}

TEST_F(HostileClients, RegistrationsAreLimitedPerAddress) {
    const auto register_from = [&](int n, const std::string& from) {
        return http_request(port(), "POST", "/api/register",
                            to_text(Json{{"nickname", "n"},
                                         {"email", "many" + std::to_string(n) + "@zephro.test"},
                                         {"password", "secret"}}),
                            {.from_address = from});
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(register_from(i, "127.0.0.5").status, 200);
    const auto refused = register_from(3, "127.0.0.5");
    EXPECT_EQ(refused.status, 429);
    EXPECT_TRUE(refused.headers.contains("retry-after"));
    EXPECT_EQ(register_from(4, "127.0.0.6").status, 200);
}

TEST_F(HostileClients, MessagesOverTheRateGetTheUsualRefusals) {
    const auto server = create_server(user);
    auto room = room_socket(user, text_channel(server));
    // Forty messages in a row exceed the default burst, so a ChatDenied with the rate message must
    // come back.
    for (int i = 0; i < 40; ++i) room->send(Json{{"type", "ChatMessage"}, {"text", "flood"}});
    const auto denied = room->receive_type("ChatDenied");
    ASSERT_TRUE(denied);
    EXPECT_EQ((*denied)["message"], "Слишком много сообщений подряд, подождите немного");

    const auto friend_user = register_user("friend");
    befriend(user, friend_user);
    // The smaller id goes first, so the path is the same whichever user builds it.
    const std::string dm = "/api/dms/dm_" + std::min(user.id, friend_user.id) + "_" +
                           std::max(user.id, friend_user.id) + "/messages";
    HttpResult last;
    // Stops at the first 429 or after 30 posts.
    for (int i = 0; i < 30 && last.status != 429; ++i)
        last = post(dm, Json{{"text", "hi"}}, friend_user);
    EXPECT_EQ(last.status, 429);
    EXPECT_TRUE(last.headers.contains("retry-after"));
}

// A flood of wrong sign-ins and of deep bodies from one place must not keep another user
// from signing in and chatting. The bound is generous: it guards against starvation (every
// hashing slot taken, the I/O thread busy); the benchmark measures the latencies.
class Fairness : public ServiceFixture {
protected:
    void configure(ServiceConfig& config) override {
        // Sign-ins in this fixture hash passwords at the interactive cost, which is the load the
        // flood below puts on the service.
        config.password_hash_cost = PasswordHashCost::interactive;
    }
};

TEST_F(Fairness, AFlooderDoesNotStarveAnotherUsersSignInOrMessages) {
    const auto normal = register_user("normal");
    const auto flooder = register_user("flooder");
    const auto server = create_server(normal);
    std::atomic<bool> stop{false};
    std::vector<std::thread> flood;
    // Sixteen threads each try up to 50 wrong sign-ins from 127.0.0.7. i * 100 + n keeps every
    // email distinct across threads.
    for (int i = 0; i < 16; ++i) {
        flood.emplace_back([&, i] {
            for (int n = 0; !stop && n < 50; ++n) {
                http_request(port(), "POST", "/api/login",
                             to_text(Json{{"email", "ghost" + std::to_string(i * 100 + n) + "@x.y"},
                                          {"password", "wrong-one"}}),
                             {.from_address = "127.0.0.7"});
            }
        });
    }
    for (int i = 0; i < 4; ++i) {
        flood.emplace_back([&] {
            const std::string deep = "{\"name\":" + nested(1000000) + "}";
            for (int n = 0; !stop && n < 50; ++n) {
                http_request(port(), "POST", "/api/servers", deep,
                             {.token = flooder.token, .from_address = "127.0.0.8"});
            }
        });
    }
    // Timing covers the normal user's sign-in through the echo of their message. stop is set only
    // afterwards, so the flood runs the whole time.
    const auto started = std::chrono::steady_clock::now();
    const auto signed_in =
        http_request(port(), "POST", "/api/login",
                     to_text(Json{{"email", "user1@zephro.test"}, {"password", "secret"}}));
    auto room = room_socket(normal, text_channel(server));
    auto watcher = identified_socket(normal);
    room->send(Json{{"type", "ChatMessage"}, {"text", "still here"}});
    const auto echoed = watcher->receive_type("ChatMessage", 10s);
    const auto took = std::chrono::steady_clock::now() - started;
    stop = true;
    for (auto& thread : flood) thread.join();
    EXPECT_EQ(signed_in.status, 200) << signed_in.body;
    EXPECT_TRUE(echoed);
    EXPECT_LT(took, 10s);
}

// Sessions last 1.5 seconds here, so expiry can be seen within a few seconds.
class Sessions : public ServiceFixture {
protected:
    void configure(ServiceConfig& config) override {
        config.session_lifetime = std::chrono::milliseconds(1500);
    }

    TestUser second_session(const TestUser& user) {
        const auto reply =
            http_request(port(), "POST", "/api/login",
                         to_text(Json{{"email", "user1@zephro.test"}, {"password", "secret"}}));
        return TestUser{user.id, reply.json["token"], user.nickname};
    }
};

TEST_F(Sessions, TokensExpireWhenIdleAndSlideWithUse) {
    const auto used = register_user("user");
    const auto idle = second_session(used);
    // Six requests 500 ms apart span 3 seconds, twice the lifetime. Each use keeps the used token
    // alive, while the unused one expires.
    for (int i = 0; i < 6; ++i) {
        std::this_thread::sleep_for(500ms);
        ASSERT_EQ(get("/api/me", used).status, 200) << "after " << (i + 1) * 500 << " ms";
    }
    EXPECT_EQ(get("/api/me", idle).status, 401);
    WsClient socket(port());
    socket.send(Json{{"type", "Identify"}, {"token", idle.token}});
    EXPECT_EQ(socket.closed_with(), 1008);
}

TEST_F(Sessions, AnExpiredTokensSocketsCloseWithoutItBeingPresentedAgain) {
    const auto used = register_user("user");
    const auto idle = second_session(used);
    auto idle_gateway = identified_socket(idle);
    auto used_gateway = identified_socket(used);
    for (int i = 0; i < 6; ++i) {
        std::this_thread::sleep_for(500ms);
        ASSERT_EQ(get("/api/me", used).status, 200);
    }
    // The idle token's socket must close on its own within 2 seconds, although the token is never
    // presented again. The used token's socket stays open.
    EXPECT_EQ(idle_gateway->closed_with(2s), 1008);
    EXPECT_FALSE(used_gateway->closed_with(200ms));
}

TEST_F(Sessions, SignOutRevokesThatTokenOnly) {
    const auto leaving = register_user("user");
    const auto staying = second_session(leaving);
    const auto server = create_server(leaving);
    auto leaving_gateway = identified_socket(leaving);
    auto leaving_room = room_socket(leaving, text_channel(server));
    auto staying_gateway = identified_socket(staying);
    // Signing out with one token closes every socket identified with it. That token then gets 401
    // on any request, including a second sign-out, while the second session keeps working.
    EXPECT_EQ(post("/api/logout", Json::object(), leaving).status, 200);
    // Every socket that identified with the token closes; the other session's stays.
    EXPECT_EQ(leaving_gateway->closed_with(), 1008);
    EXPECT_EQ(leaving_room->closed_with(), 1008);
    EXPECT_FALSE(staying_gateway->closed_with(200ms));
    EXPECT_EQ(get("/api/me", leaving).status, 401);
    EXPECT_EQ(post("/api/logout", Json::object(), leaving).status, 401);
    WsClient socket(port());
    socket.send(Json{{"type", "Identify"}, {"token", leaving.token}});
    EXPECT_EQ(socket.closed_with(), 1008);
    EXPECT_EQ(get("/api/me", staying).status, 200);
}

}  // namespace
}  // namespace zephro::testing
