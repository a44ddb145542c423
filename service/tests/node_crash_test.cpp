// Two nodes on one database; one dies by kill -9 in the middle of a burst of messages. Every
// message it announced before dying must be stored, as the surviving node shows.
#include "support/service_fixture.h"
#include "support/service_process.h"

#include <set>

namespace zephro::testing {
namespace {

class NodeCrash : public ServiceFixture {};

TEST_F(NodeCrash, MessagesAnnouncedBeforeANodeIsKilledAreKeptByTheOther) {
    const auto owner = register_user("owner");
    const Json server = create_server(owner);
    const std::string channel = text_channel(server);
    std::vector<TestUser> senders;
    for (int s = 0; s < 3; ++s) {
        senders.push_back(register_user("sender" + std::to_string(s)));
        join_server(server, owner, senders.back());
    }

    ServiceProcess doomed(base_config(),
                          {"--password-hash-cost", "test", "--messages-per-second", "1000000"});
    const auto on_doomed = [&](const TestUser& user) {
        auto socket = std::make_unique<WsClient>(doomed.port());
        socket->send(Json{{"type", "Identify"}, {"token", user.token}});
        if (!socket->receive_type("Identified")) throw std::runtime_error("not identified");
        return socket;
    };
    auto watcher = on_doomed(owner);
    std::vector<std::unique_ptr<WsClient>> rooms;
    for (const auto& sender : senders) {
        rooms.push_back(on_doomed(sender));
        rooms.back()->send(Json{{"type", "JoinRoom"}, {"room_id", channel}});
        ASSERT_TRUE(rooms.back()->receive_type("RoomUsers"));
    }

    // 600 messages in flight (200 a socket stays under its queue limit); the node dies once
    // it has announced 100 of them.
    for (int i = 0; i < 200; ++i) {
        for (std::size_t s = 0; s < rooms.size(); ++s) {
            rooms[s]->send(Json{{"type", "ChatMessage"},
                                {"text", std::to_string(s) + ":" + std::to_string(i)}});
        }
    }
    std::set<std::string> announced;
    while (announced.size() < 100) {
        const auto event = watcher->receive_type("ChatMessage", std::chrono::seconds(10));
        ASSERT_TRUE(event) << "after " << announced.size();
        announced.insert((*event)["id"].get<std::string>());
    }
    doomed.kill();
    // What reached the watcher before the kill was announced by the node too.
    while (const auto frame = watcher->receive(std::chrono::milliseconds(200))) {
        if ((*frame)["type"] == "ChatMessage") announced.insert((*frame)["id"].get<std::string>());
    }
    ASSERT_LT(announced.size(), 600u) << "the node finished the burst before it was killed";

    std::set<std::string> stored;
    for (const auto& message : room_history(channel, owner)) stored.insert(message["id"]);
    std::vector<std::string> lost;
    std::ranges::set_difference(announced, stored, std::back_inserter(lost));
    EXPECT_TRUE(lost.empty()) << lost.size() << " of " << announced.size() << " announced lost";
}

}  // namespace
}  // namespace zephro::testing
