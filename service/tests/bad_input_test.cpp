// Malformed, hostile and oversized input: a clear 4xx, nothing stored wrongly, no crash.
#include "support/service_fixture.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

namespace zephro::testing {
namespace {

class BadInput : public ServiceFixture {
protected:
    // Every test starts with one registered user, whose token raw_post and the request helpers
    // send.
    void SetUp() override {
        ServiceFixture::SetUp();
        user = register_user("user");
    }
    // The body goes out as given text, unlike the Json-taking helpers, so broken JSON can be sent.
    HttpResult raw_post(const std::string& target, const std::string& body) {
        return http_request(port(), "POST", target, body, {.token = user.token});
    }
    // A health check after a hostile request shows the service neither crashed nor stopped
    // listening.
    bool still_serving() { return http_request(port(), "GET", "/api/health").status == 200; }

    TestUser user;
};

TEST_F(BadInput, MalformedBodiesGetAClearError) {
    // Each body goes to the create-server endpoint and must get 400 with the exact message. The
    // bad bodies are broken syntax, a non-object top level, a wrong-typed or missing name, and the
    // bytes 0xFF 0xFE. Those bytes are not valid UTF-8 and are refused as JSON rather than stored.
    const struct {
        std::string body;
        std::string error;
    } cases[] = {
        {"{", "Некорректный JSON"},
        {"[1,2]", "Ожидался JSON-объект"},
        {"\"text\"", "Ожидался JSON-объект"},
        {R"({"name": 5})", "Поле «name» должно быть строкой"},
        {R"({"name": ["a"]})", "Поле «name» должно быть строкой"},
        {R"({})", "Поле «name» обязательно"},
        {"{\"name\": \"\xff\xfe\"}", "Некорректный JSON"},
    };
    for (const auto& c : cases) {
        const auto reply = raw_post("/api/servers", c.body);
        EXPECT_EQ(reply.status, 400) << c.body;
        EXPECT_EQ(reply.json["error"], c.error) << c.body;
    }
    // No case may have created a server, so the user's list stays empty.
    EXPECT_TRUE(get("/api/servers", user).json["servers"].empty());
}

TEST_F(BadInput, OversizedBodiesAreRefusedAnd413) {
    // Refused from its announced length, with a JSON error: the body itself is never sent, as
    // the service closes the connection instead of reading megabytes it will not use.
    const auto reply =
        raw_exchange(port(), "POST /api/servers HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                                 user.token + "\r\nContent-Length: 3145728\r\n\r\n");
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 413")) << reply;
    EXPECT_NE(reply.find("\"error\""), std::string::npos) << reply;
    EXPECT_TRUE(still_serving());
    // An image just under the body limit but over the image limit once decoded.
    const auto avatar =
        patch("/api/users/" + user.id,
              Json{{"avatar", "data:image/jpeg;base64," + std::string(1500000, 'A')}}, user);
    EXPECT_EQ(avatar.status, 413);
}

TEST_F(BadInput, SqlMetacharactersAreJustText) {
    const std::string evil = "Robert'); DROP TABLE users; --";
    const auto created = post("/api/servers", Json{{"name", evil}}, user);
    ASSERT_EQ(created.status, 200);
    // The name comes back exactly, quotes, semicolons and dashes included.
    EXPECT_EQ(get("/api/servers", user).json["servers"][0]["name"], evil);
    const auto renamed =
        patch("/api/users/" + user.id, Json{{"nickname", "\" OR \"1\"=\"1"}}, user);
    EXPECT_EQ(renamed.json["user"]["nickname"], "\" OR \"1\"=\"1");
    // The pattern matches no nickname, showing it is compared as text.
    EXPECT_TRUE(
        get("/api/users/search?nickname=" + url_encode("' OR '1'='1"), user).json["users"].empty());

    // Injection text in path segments and query values must miss like any unknown id with 404. The
    // "dm_" room id is answered 403 instead, so that prefix takes a different path in the service.
    const struct {
        std::string method;
        std::string target;
        int status;
    } paths[] = {
        {"GET", "/api/users/" + url_encode("' OR 1=1 --"), 404},
        {"GET", "/api/messages?room_id=" + url_encode("x' OR '1'='1"), 404},
        {"GET", "/api/messages?room_id=" + url_encode("dm_' OR 1=1_z"), 403},
        {"DELETE", "/api/channels/" + url_encode("1; DELETE FROM channels"), 404},
        {"POST", "/api/server-invites/" + url_encode("%' --") + "/accept", 404},
    };
    for (const auto& p : paths) {
        EXPECT_EQ(http_request(port(), p.method, p.target, "", {.token = user.token}).status,
                  p.status)
            << p.target;
    }
    // The DELETE above must not have removed anything: the server still lists its two channels.
    EXPECT_EQ(get("/api/servers", user).json["servers"][0]["channels"].size(), 2u);
    EXPECT_EQ(get("/api/me", user).status, 200);
}

// "%ZZ" is an invalid percent escape, answered 404 in a path segment but 400 in a query value.
TEST_F(BadInput, UnknownRoutesMethodsAndMalformedTargets) {
    const struct {
        std::string method;
        std::string target;
        int status;
    } cases[] = {
        {"GET", "/api/nothing", 404},
        {"GET", "/api/servers/x/log", 404},      // comes with moderation
        {"GET", "/api/servers/x/members", 404},  // comes with moderation
        {"GET", "/updates/latest.json", 404},    // comes with updates
        {"PUT", "/api/servers", 405},
        {"GET", "/api/users/%ZZ", 404},
        {"GET", "/api/users/search?nickname=%ZZ", 400},
    };
    for (const auto& c : cases) {
        const auto reply = http_request(port(), c.method, c.target, "", {.token = user.token});
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.target;
        // Even replies for unknown routes and methods carry a JSON error text.
        EXPECT_TRUE(reply.json["error"].is_string()) << c.target;
    }

    // Bytes that are not HTTP at all.
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), port()});
    boost::asio::write(socket, boost::asio::buffer(std::string("\x16\x03\x01 garbage\r\n\r\n")));
    std::string answer;
    boost::system::error_code until_closed;
    // The read runs until the service closes the connection; passing an error code makes the end
    // of the stream return instead of throwing.
    boost::asio::read(socket, boost::asio::dynamic_buffer(answer), until_closed);
    // The service answers the garbage with a 400 before closing.
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 400")) << answer;
    EXPECT_TRUE(still_serving());
}

TEST_F(BadInput, CorsAllowsOnlyTheClientOrigins) {
    // A preflight from the desktop client's origin is answered 204 and must allow the
    // Authorization header.
    const auto allowed =
        http_request(port(), "OPTIONS", "/api/servers", "", {.origin = "zephro-app://main"});
    EXPECT_EQ(allowed.status, 204);
    EXPECT_EQ(allowed.headers.at("access-control-allow-origin"), "zephro-app://main");
    EXPECT_NE(allowed.headers.at("access-control-allow-headers").find("Authorization"),
              std::string::npos);
    const auto foreign =
        http_request(port(), "OPTIONS", "/api/servers", "", {.origin = "https://evil.example"});
    // A foreign origin gets no allow-origin header at all, so browsers withhold the response from
    // the page.
    EXPECT_EQ(foreign.headers.count("access-control-allow-origin"), 0u);
    const auto health =
        http_request(port(), "GET", "/api/health", "", {.origin = "http://localhost:5173"});
    EXPECT_EQ(health.headers.at("access-control-allow-origin"), "http://localhost:5173");

    // Origins are checked on the websocket upgrade as well.
    EXPECT_TRUE(websocket_refused(port(), "https://evil.example"));
    EXPECT_FALSE(websocket_refused(port(), "zephro-app://main"));
}

TEST_F(BadInput, BadFramesGetAnErrorAndTheSocketStays) {
    auto socket = identified_socket(user);
    // Each bad frame below gets an Error or ChatDenied reply while the socket stays open, which
    // the final ResyncDone proves.
    socket->send_text("not json");
    EXPECT_EQ((*socket->receive_type("Error"))["message"], "Некорректный JSON");
    socket->send(Json{{"no_type", 1}});
    EXPECT_TRUE(socket->receive_type("Error"));
    socket->send(Json{{"type", "Resync"}, {"last_seq", "seven"}});
    EXPECT_TRUE(socket->receive_type("Error"));
    socket->send(Json{{"type", "Nonsense"}});
    EXPECT_TRUE(socket->receive_type("Error"));
    // SQL text as a room id is just an unknown channel.
    socket->send(Json{{"type", "JoinRoom"}, {"room_id", "'; DROP TABLE channels; --"}});
    EXPECT_EQ((*socket->receive_type("ChatDenied"))["message"], "Канал не найден");
    socket->send(Json{{"type", "Resync"}, {"last_seq", 0}});
    EXPECT_TRUE(socket->receive_type("ResyncDone"));

    // A frame over the size limit ends the connection (1009, or a reset while the rest of
    // the frame is still on its way), and only it.
    socket->send_text("{\"type\":\"Typing\",\"pad\":\"" + std::string(300 * 1024, 'x') + "\"}");
    // The padding is 300 KiB, 307,200 bytes. 1009 is the WebSocket close code for a message too
    // big, and 1006 an abnormal close with no close frame.
    const auto code = socket->closed_with();
    ASSERT_TRUE(code);
    EXPECT_TRUE(*code == 1009 || *code == 1006) << *code;
    EXPECT_TRUE(still_serving());
}

}  // namespace
}  // namespace zephro::testing
