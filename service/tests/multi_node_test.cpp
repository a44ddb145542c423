// Several service processes on one data directory, as the client's failover expects.
#include "support/service_fixture.h"

namespace zephro::testing {
namespace {

class MultiNode : public ServiceFixture {
protected:
    void configure(ServiceConfig& config) override {
        config.node_url = "http://node-a.example";
        config.peers = {"http://node-b.example"};
    }

    void SetUp() override {
        ServiceFixture::SetUp();
        ServiceConfig config = base_config();
        second = std::make_unique<app::Server>(config);
        const auto error = second->start();
        ASSERT_FALSE(error) << *error;
    }

    void TearDown() override {
        second.reset();
        ServiceFixture::TearDown();
    }

    std::unique_ptr<WsClient> identified_on_second(const TestUser& user) {
        auto socket = std::make_unique<WsClient>(second->port());
        socket->send(Json{{"type", "Identify"}, {"token", user.token}});
        if (!socket->receive_type("Identified")) throw std::runtime_error("not identified");
        return socket;
    }

    std::unique_ptr<app::Server> second;
};

TEST_F(MultiNode, NodesListThePeersAndThemselves) {
    const auto nodes = http_request(port(), "GET", "/api/nodes");
    EXPECT_EQ(nodes.json, (Json{{"nodes", Json::array({Json{{"url", "http://node-b.example"}}})},
                                {"self", Json{{"url", "http://node-a.example"}}}}));
}

TEST_F(MultiNode, EventsWrittenOnOneNodeReachGatewaysOfTheOther) {
    const auto owner = register_user("owner");
    const auto member = register_user("member");
    const Json server = create_server(owner);
    join_server(server, owner, member);
    auto watcher = gateway(owner);  // on the first node

    auto room = identified_on_second(member);
    room->send(Json{{"type", "JoinRoom"}, {"room_id", text_channel(server)}});
    ASSERT_TRUE(room->receive_type("RoomUsers"));
    room->send(Json{{"type", "ChatMessage"}, {"text", "с другой ноды"}});
    const auto message = watcher->receive_type("ChatMessage");
    ASSERT_TRUE(message);
    EXPECT_EQ((*message)["text"], "с другой ноды");

    // Failing over: the same event numbers resume on the other node.
    const std::int64_t seen = (*message)["ev_id"];
    watcher.reset();
    room->send(Json{{"type", "ChatMessage"}, {"text", "пока переключались"}});
    auto resumed = identified_on_second(owner);
    resumed->send(Json{{"type", "Resync"}, {"last_seq", seen}});
    // Replayed, or delivered live when it was stored after the reconnection: once either way.
    const auto missed = resumed->receive_type("ChatMessage");
    ASSERT_TRUE(missed);
    EXPECT_EQ((*missed)["text"], "пока переключались");
    EXPECT_GT((*missed)["ev_id"], seen);
}

TEST_F(MultiNode, AClientOnTheOtherNodeGetsEveryMessageInOrderAndResyncsWithoutAGap) {
    const auto owner = register_user("owner");
    const auto member = register_user("member");
    const Json server = create_server(owner);
    join_server(server, owner, member);
    auto sender = room_socket(owner, text_channel(server));  // on the first node
    auto watcher = identified_on_second(member);
    watcher->send(Json{{"type", "SetStatus"}, {"status", "online"}});

    // Texts are "0", "1", …; each must arrive once, in sending order, with rising ev_ids.
    std::int64_t last_ev_id = 0;
    int next_text = 0;
    const auto expect_in_order = [&](WsClient& socket, int up_to) {
        while (next_text < up_to) {
            const auto message = socket.receive_type("ChatMessage");
            ASSERT_TRUE(message) << "missing message " << next_text;
            EXPECT_EQ((*message)["text"], std::to_string(next_text));
            EXPECT_GT((*message)["ev_id"].get<std::int64_t>(), last_ev_id);
            last_ev_id = (*message)["ev_id"];
            ++next_text;
        }
    };
    const auto send_up_to = [&](int up_to) {
        for (int i = next_text; i < up_to; ++i) {
            sender->send(Json{{"type", "ChatMessage"}, {"text", std::to_string(i)}});
        }
    };
    send_up_to(40);
    expect_in_order(*watcher, 40);

    // Away while 40 more are written on the first node; back on the second.
    watcher.reset();
    send_up_to(80);
    auto resumed = identified_on_second(member);
    resumed->send(Json{{"type", "Resync"}, {"last_seq", last_ev_id}});
    expect_in_order(*resumed, 80);
}

TEST_F(MultiNode, AKickOnOneNodeEmptiesTheRoomsOfTheOther) {
    const auto owner = register_user("owner");
    const auto member = register_user("member");
    const auto other = register_user("other");
    const Json server = create_server(owner);
    join_server(server, owner, member);
    join_server(server, owner, other);
    const std::string voice = voice_channel(server);
    auto staying = identified_on_second(other);
    staying->send(Json{{"type", "JoinRoom"}, {"room_id", voice}});
    ASSERT_TRUE(staying->receive_type("RoomUsers"));
    auto leaving = identified_on_second(member);
    leaving->send(Json{{"type", "JoinRoom"}, {"room_id", voice}});
    ASSERT_TRUE(staying->receive_type("UserJoined"));

    const auto kick =
        post("/api/servers/" + server["id"].get<std::string>() + "/members/" + member.id + "/kick",
             Json::object(), owner);  // on the first node
    ASSERT_EQ(kick.status, 200);
    const auto left = staying->receive_type("UserLeft");
    ASSERT_TRUE(left);
    EXPECT_EQ((*left)["user_id"], member.id);
    leaving->send(Json{{"type", "Offer"}, {"target", other.id}, {"sdp", "v=0"}});
    EXPECT_TRUE(leaving->receive_type("Error"));
}

TEST_F(MultiNode, AStoppedNodeTakesItsUsersOffline) {
    const auto owner = register_user("owner");
    const auto member = register_user("member");
    const Json server = create_server(owner);
    join_server(server, owner, member);
    auto watcher = gateway(owner);
    auto remote = identified_on_second(member);
    remote->send(Json{{"type", "SetStatus"}, {"status", "online"}});
    EXPECT_EQ((*watcher->receive_type("UserStatusChanged"))["status"], "online");
    second->stop();
    const auto offline = watcher->receive_type("UserStatusChanged");
    ASSERT_TRUE(offline);
    EXPECT_EQ((*offline)["user_id"], member.id);
    EXPECT_EQ((*offline)["status"], "offline");
}

}  // namespace
}  // namespace zephro::testing
