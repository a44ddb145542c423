// Several service processes on one data directory, as the client's failover expects.
#include "support/service_fixture.h"
#include "support/service_process.h"

#include <memory>

namespace zephro::testing {
namespace {

// Runs a second in-process app::Server next to the fixture's own node. port() and gateway() reach
// the fixture's node, and identified_on_second() reaches the second one, so one test can put users
// on both.
class MultiNode : public ServiceFixture {
protected:
    // These URLs are what /api/nodes reports: node_url as "self" and peers as "nodes", as the
    // first test checks.
    void configure(ServiceConfig& config) override {
        config.node_url = "http://node-a.example";
        config.peers = {"http://node-b.example"};
    }

    // The base SetUp runs first so the fixture's node and database exist before the second server
    // starts. If start() returns an error, the ASSERT ends SetUp and the message is streamed; it
    // is only dereferenced on that failure path.
    void SetUp() override {
        ServiceFixture::SetUp();
        ServiceConfig config = base_config();
        second = std::make_unique<app::Server>(config);
        const auto error = second->start();
        ASSERT_FALSE(error) << *error;
    }

    // The second server is destroyed before the base TearDown, so it stops before anything the
    // fixture owns goes away.
    void TearDown() override {
        second.reset();
        ServiceFixture::TearDown();
    }

    std::unique_ptr<WsClient> identified_on_second(const TestUser& user) {
        return identified_on(second->port(), user);
    }

    // Opens a socket to the given port and waits for the Identified reply. It throws instead of
    // using ASSERT_* because gtest's fatal assertions only work in functions returning void.
    static std::unique_ptr<WsClient> identified_on(std::uint16_t port, const TestUser& user) {
        auto socket = std::make_unique<WsClient>(port);
        socket->send(Json{{"type", "Identify"}, {"token", user.token}});
        if (!socket->receive_type("Identified")) throw std::runtime_error("not identified");
        return socket;
    }

    // Set in SetUp and released first in TearDown.
    std::unique_ptr<app::Server> second;
};

TEST_F(MultiNode, NodesListThePeersAndThemselves) {
    // Only the peer appears under "nodes"; the node's own URL is reported separately as "self".
    const auto nodes = http_request(port(), "GET", "/api/nodes");
    EXPECT_EQ(nodes.json, (Json{{"nodes", Json::array({Json{{"url", "http://node-b.example"}}})},
                                {"self", Json{{"url", "http://node-a.example"}}}}));
}

TEST_F(MultiNode, EventsWrittenOnOneNodeReachGatewaysOfTheOther) {
    const auto owner = register_user("owner");
    const auto member = register_user("member");
    const Json server = create_server(owner);
    join_server(server, owner, member);
    // The watcher sits on the fixture's node, and the member writes on the second node. Receiving
    // the message proves that events cross between nodes.
    auto watcher = gateway(owner);  // on the first node

    auto room = identified_on_second(member);
    room->send(Json{{"type", "JoinRoom"}, {"room_id", text_channel(server)}});
    // Waiting for RoomUsers confirms the join before chatting, so the message is not sent outside
    // a room.
    ASSERT_TRUE(room->receive_type("RoomUsers"));
    room->send(Json{{"type", "ChatMessage"}, {"text", "с другой ноды"}});
    const auto message = watcher->receive_type("ChatMessage");
    ASSERT_TRUE(message);
    EXPECT_EQ((*message)["text"], "с другой ноды");

    // Failing over: the same event numbers resume on the other node.
    const std::int64_t seen = (*message)["ev_id"];
    // Closing the owner's only socket means the next message is written while the owner is
    // disconnected.
    watcher.reset();
    room->send(Json{{"type", "ChatMessage"}, {"text", "пока переключались"}});
    // The owner comes back on the other node and asks for everything after the last ev_id it saw.
    auto resumed = identified_on_second(owner);
    resumed->send(Json{{"type", "Resync"}, {"last_seq", seen}});
    // Replayed, or delivered live when it was stored after the reconnection: once either way.
    const auto missed = resumed->receive_type("ChatMessage");
    ASSERT_TRUE(missed);
    EXPECT_EQ((*missed)["text"], "пока переключались");
    // ev_ids keep rising across nodes, so the seen value is a valid resume point on either one.
    EXPECT_GT((*missed)["ev_id"], seen);
}

TEST_F(MultiNode, AClientOnTheOtherNodeGetsEveryMessageInOrderAndResyncsWithoutAGap) {
    const auto owner = register_user("owner");
    const auto member = register_user("member");
    const Json server = create_server(owner);
    join_server(server, owner, member);
    auto sender = room_socket(owner, text_channel(server));  // on the first node
    auto watcher = identified_on_second(member);
    // Marks the member online on the second node before the burst starts.
    watcher->send(Json{{"type", "SetStatus"}, {"status", "online"}});

    // Texts are "0", "1", …; each must arrive once, in sending order, with rising ev_ids.
    std::int64_t last_ev_id = 0;
    // Both lambdas share next_text. After expect_in_order(40) it is 40, so send_up_to(80) sends
    // only "40" to "79".
    int next_text = 0;
    // Receives until next_text reaches up_to. An ASSERT failure here returns from the lambda only,
    // not from the test body.
    const auto expect_in_order = [&](WsClient& socket, int up_to) {
        while (next_text < up_to) {
            const auto message = socket.receive_type("ChatMessage");
            ASSERT_TRUE(message) << "missing message " << next_text;
            EXPECT_EQ((*message)["text"], std::to_string(next_text));
            // The first message is compared with 0, and every later one with the ev_id before it.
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
    // These 40 messages are written on the first node while the member has no socket.
    send_up_to(80);
    auto resumed = identified_on_second(member);
    // last_ev_id is the ev_id of "39", so the replay must start at "40" and bring each of the 40
    // missed texts once, in order.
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
    // The owner is in the voice room on the first node, while the two other users join it on the
    // second.
    auto across = room_socket(owner, voice);  // on the first node
    auto staying = identified_on_second(other);
    staying->send(Json{{"type", "JoinRoom"}, {"room_id", voice}});
    ASSERT_TRUE(staying->receive_type("RoomUsers"));
    auto leaving = identified_on_second(member);
    leaving->send(Json{{"type", "JoinRoom"}, {"room_id", voice}});
    // Seeing UserJoined confirms the member is in the room before the kick is issued.
    ASSERT_TRUE(staying->receive_type("UserJoined"));

    // The kick goes through HTTP on the first node; its effect must reach sockets on both nodes.
    const auto kick =
        post("/api/servers/" + server["id"].get<std::string>() + "/members/" + member.id + "/kick",
             Json::object(), owner);  // on the first node
    ASSERT_EQ(kick.status, 200);
    // Both the same-node socket (across) and the other-node socket (staying) must see the member
    // leave.
    for (auto* socket : {staying.get(), across.get()}) {
        const auto left = socket->receive_type("UserLeft");
        ASSERT_TRUE(left);
        EXPECT_EQ((*left)["user_id"], member.id);
    }
    // The kicked socket is no longer in the room, so signalling from it is answered with Error.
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
    // The member's only socket was on the second node, so stopping it must publish an offline
    // status to the watcher on the first.
    second->stop();
    const auto offline = watcher->receive_type("UserStatusChanged");
    ASSERT_TRUE(offline);
    EXPECT_EQ((*offline)["user_id"], member.id);
    EXPECT_EQ((*offline)["status"], "offline");
}

// Three members of one server with a voice channel, to meet in it from either node.
class RoomAcrossNodes : public WithVoiceParty<MultiNode> {};

TEST_F(RoomAcrossNodes, TwoUsersMeetTalkAndPart) {
    // Alice's gateway receives the chat message sent later from bob's voice-room socket.
    auto alice_gateway = gateway(alice);
    auto here = room_socket(alice, voice);  // on the first node

    auto there = identified_on_second(bob);
    there->send(Json{{"type", "JoinRoom"}, {"room_id", voice}});
    const auto users = there->receive_type("RoomUsers");
    ASSERT_TRUE(users);
    // RoomUsers lists the users already in the room, not the joiner: here only alice.
    EXPECT_EQ((*users)["users"],
              Json::array({Json{
                  {"id", alice.id}, {"name", "alice"}, {"avatar", ""}, {"avatar_frame", ""}}}));
    const auto joined = here->receive_type("UserJoined");
    ASSERT_TRUE(joined);
    EXPECT_EQ(*joined, (Json{{"type", "UserJoined"},
                             {"user_id", bob.id},
                             {"name", "bob"},
                             {"avatar", ""},
                             {"avatar_frame", ""}}));

    // An offer larger than any notification payload; the sender is who the socket is.
    const std::string sdp = "v=0\r\n" + std::string(12000, 'o');
    // The client-supplied "sender" is ignored. The relayed frame carries bob's id as sender and
    // drops the target, and the 12000-byte sdp must arrive intact.
    there->send(Json{{"type", "Offer"}, {"target", alice.id}, {"sender", "forged"}, {"sdp", sdp}});
    const auto offer = here->receive_type("Offer");
    ASSERT_TRUE(offer);
    EXPECT_EQ(*offer, (Json{{"type", "Offer"}, {"sender", bob.id}, {"sdp", sdp}}));
    here->send(Json{{"type", "Answer"}, {"target", bob.id}, {"sdp", "v=0 answer"}});
    const auto answer = there->receive_type("Answer");
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (Json{{"type", "Answer"}, {"sender", alice.id}, {"sdp", "v=0 answer"}}));
    // The candidate is a JSON-encoded string and must be relayed unchanged as a string.
    const std::string candidate = R"({"candidate":"candidate:1 1 udp 1 127.0.0.1 5000 typ host"})";
    here->send(Json{{"type", "IceCandidate"}, {"target", bob.id}, {"candidate", candidate}});
    EXPECT_EQ((*there->receive_type("IceCandidate"))["candidate"], candidate);

    there->send(Json{{"type", "ChatMessage"}, {"text", "слышно?"}});
    const auto chat = alice_gateway->receive_type("ChatMessage");
    ASSERT_TRUE(chat);
    EXPECT_EQ((*chat)["text"], "слышно?");
    EXPECT_EQ((*chat)["user_id"], bob.id);

    // Leaving the room must produce UserLeft for bob on the other node's socket.
    there->send(Json{{"type", "LeaveRoom"}});
    const auto left = here->receive_type("UserLeft");
    ASSERT_TRUE(left);
    EXPECT_EQ((*left)["user_id"], bob.id);
}

TEST_F(RoomAcrossNodes, SignallingReachesOnlyThoseInTheRoomOnAnyNode) {
    auto sender = room_socket(alice, voice);  // on the first node
    // Bob is only in the text channel, so he must not receive voice signalling even though he is
    // on the same server.
    auto reader = identified_on_second(bob);  // in the text channel only
    reader->send(Json{{"type", "JoinRoom"}, {"room_id", text_channel(server)}});
    ASSERT_TRUE(reader->receive_type("RoomUsers"));
    auto listener = identified_on_second(carol);
    listener->send(Json{{"type", "JoinRoom"}, {"room_id", voice}});
    ASSERT_TRUE(listener->receive_type("RoomUsers"));
    // Alice's UserJoined for carol confirms carol is in the room before any offers are sent.
    ASSERT_TRUE(sender->receive_type("UserJoined"));

    // Frames of one socket are handled in order: once carol has hers, bob's was refused.
    sender->send(Json{{"type", "Offer"}, {"target", bob.id}, {"sdp", "to bob"}});
    // An unknown target is refused the same way as bob, who is outside the room.
    sender->send(Json{{"type", "Offer"}, {"target", "nobody"}, {"sdp", "to nobody"}});
    sender->send(Json{{"type", "Offer"}, {"target", carol.id}, {"sdp", "to carol"}});
    const auto offer = listener->receive_type("Offer");
    ASSERT_TRUE(offer);
    EXPECT_EQ((*offer)["sdp"], "to carol");
    for (const auto& frame : reader->drain(150ms)) EXPECT_NE(frame["type"], "Offer");
    // The refused offers produce no Error frame for the sender.
    for (const auto& frame : sender->drain(50ms)) EXPECT_NE(frame["type"], "Error");

    // Once carol has left, signalling no longer reaches her.
    listener->send(Json{{"type", "LeaveRoom"}});
    // Waiting for UserLeft ensures the leave has been processed before the late offer is sent.
    ASSERT_TRUE(sender->receive_type("UserLeft"));
    sender->send(Json{{"type", "Offer"}, {"target", carol.id}, {"sdp", "too late"}});
    for (const auto& frame : listener->drain(300ms)) EXPECT_NE(frame["type"], "Offer");
}

// A node that dies without signing off: the others take its room sockets out once its lease
// has run out.
class NodeLoss : public RoomAcrossNodes {
protected:
    // Used in three places: the in-process nodes' config, the --node-timeout flag of the child
    // process, and the wait below.
    static constexpr auto node_timeout = std::chrono::seconds(3);

    void configure(ServiceConfig& config) override {
        RoomAcrossNodes::configure(config);
        config.node_timeout = node_timeout;
    }

    void TearDown() override {
        process_node.reset();  // before the database it uses goes
        RoomAcrossNodes::TearDown();
    }

    // Starts a node of its own process on the same database; its port.
    std::uint16_t start_process_node() {
        // The child process gets base_config() plus "--node-timeout 3", so both node kinds use the
        // same lease.
        process_node = std::make_unique<ServiceProcess>(
            base_config(),
            std::vector<std::string>{"--node-timeout", std::to_string(node_timeout.count())});
        return process_node->port();
    }

    // Null until start_process_node(); reset in TearDown before the base fixture tears down.
    std::unique_ptr<ServiceProcess> process_node;
};

TEST_F(NodeLoss, AKilledNodesParticipantsLeaveTheRoomsOfTheOthers) {
    auto here = room_socket(alice, voice);

    // Bob joins through the separate process, so killing it removes his node without a clean
    // sign-off.
    auto doomed = identified_on(start_process_node(), bob);
    doomed->send(Json{{"type", "JoinRoom"}, {"room_id", voice}});
    ASSERT_TRUE(doomed->receive_type("RoomUsers"));
    ASSERT_TRUE(here->receive_type("UserJoined"));

    process_node->kill();
    // The lease runs out within the time-out, and the next round of this node notices.
    const auto left = here->receive_type("UserLeft", 2 * node_timeout + 2s);
    ASSERT_TRUE(left);
    EXPECT_EQ((*left)["user_id"], bob.id);
    auto later = identified_socket(carol);
    later->send(Json{{"type", "JoinRoom"}, {"room_id", voice}});
    const auto users = later->receive_type("RoomUsers");
    ASSERT_TRUE(users);
    // Carol is not listed as the joiner, so a single entry means bob's dead membership was removed
    // and only alice remains.
    ASSERT_EQ((*users)["users"].size(), 1u);
    EXPECT_EQ((*users)["users"][0]["id"], alice.id);
}

}  // namespace
}  // namespace zephro::testing
