// Resuming the gateway after a dropped connection.
#include "support/service_fixture.h"

namespace zephro::testing {
namespace {

class Resync : public ServiceFixture {
protected:
    void configure(ServiceConfig& config) override { config.event_log_capacity = 8; }

    void SetUp() override {
        ServiceFixture::SetUp();
        reader = register_user("reader");
        writer = register_user("writer");
        server = create_server(writer);
        join_server(server, writer, reader);
        writer_room = room_socket(writer, text_channel(server));
    }

    // Sends messages one at a time, each once the writer's own gateway has seen the one before.
    // The stream keeps so few events here that a burst could be trimmed past an event before
    // the service's reader of the stream got to it, and that event would never go out live.
    void write(const std::vector<std::string>& texts) {
        auto witness = identified_socket(writer);
        for (const auto& text : texts) {
            writer_room->send(Json{{"type", "ChatMessage"}, {"text", text}});
            ASSERT_TRUE(witness->receive_type("ChatMessage"));
        }
    }

    std::int64_t last_event_of(const TestUser& user) {
        auto socket = identified_socket(user);
        writer_room->send(Json{{"type", "ChatMessage"}, {"text", "marker"}});
        return (*socket->receive_type("ChatMessage"))["ev_id"];
    }

    TestUser reader, writer;
    Json server;
    std::unique_ptr<WsClient> writer_room;
};

TEST_F(Resync, ReplaysExactlyTheMissedEventsInOrder) {
    const std::int64_t seen = last_event_of(reader);
    write({"пока", "тебя", "не было"});

    auto socket = identified_socket(reader);
    socket->send(Json{{"type", "Resync"}, {"last_seq", seen}});
    std::vector<std::string> replayed;
    std::int64_t previous = seen;
    for (;;) {
        const auto frame = socket->receive();
        ASSERT_TRUE(frame);
        if ((*frame)["type"] == "ResyncDone") break;
        ASSERT_EQ((*frame)["type"], "ChatMessage") << to_text(*frame);
        EXPECT_GT((*frame)["ev_id"], previous);
        previous = (*frame)["ev_id"];
        replayed.push_back((*frame)["text"]);
    }
    EXPECT_EQ(replayed, (std::vector<std::string>{"пока", "тебя", "не было"}));

    // What happens after the reconnection arrives live, once.
    writer_room->send(Json{{"type", "ChatMessage"}, {"text", "снова"}});
    const auto live = socket->receive_type("ChatMessage");
    ASSERT_TRUE(live);
    EXPECT_EQ((*live)["text"], "снова");
    EXPECT_GT((*live)["ev_id"], previous);
    for (const auto& frame : socket->drain(150ms)) EXPECT_NE(frame["type"], "ChatMessage");
}

TEST_F(Resync, NothingMissedReplaysNothing) {
    const std::int64_t seen = last_event_of(reader);
    auto socket = identified_socket(reader);
    socket->send(Json{{"type", "Resync"}, {"last_seq", seen}});
    const auto done = socket->receive();
    ASSERT_TRUE(done);
    EXPECT_EQ((*done)["type"], "ResyncDone");
}

TEST_F(Resync, AGapBeyondTheKeptLogIsTooOld) {
    const std::int64_t seen = last_event_of(reader);
    write({"1", "2", "3", "4", "5", "6", "7", "8", "9"});  // the stream keeps 8 events
    auto socket = identified_socket(reader);
    socket->send(Json{{"type", "Resync"}, {"last_seq", seen}});
    const auto answer = socket->receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["type"], "ResyncTooOld");

    // A number never handed out (another database) cannot be resumed either.
    socket->send(Json{{"type", "Resync"}, {"last_seq", seen + 1000}});
    EXPECT_TRUE(socket->receive_type("ResyncTooOld"));
}

TEST_F(Resync, AnotherUsersTypingFloodDoesNotEvictTheHistory) {
    const auto after = last_event_of(reader);
    write({"one"});
    auto typist = identified_socket(writer);
    for (int i = 0; i < 200; ++i) {
        typist->send(Json{{"type", "Typing"}, {"channel_id", text_channel(server)}});
    }
    write({"two"});  // handled after every typing mark before it

    auto socket = identified_socket(reader);
    socket->send(Json{{"type", "Resync"}, {"last_seq", after}});
    std::vector<std::string> replayed;
    for (;;) {
        const auto frame = socket->receive();
        ASSERT_TRUE(frame);
        ASSERT_NE((*frame)["type"], "ResyncTooOld");
        if ((*frame)["type"] == "ResyncDone") break;
        if ((*frame)["type"] == "ChatMessage") replayed.push_back((*frame)["text"]);
    }
    EXPECT_EQ(replayed, (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace zephro::testing
