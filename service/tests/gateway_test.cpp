// The realtime gateway: identification, fan-out with per-user ev_id, presence, typing, read
// marks and voice presence.
#include "support/service_fixture.h"

namespace zephro::testing {
namespace {

class Gateway : public ServiceFixture {
protected:
    // The owner creates a server that the member joins, so both can see its text channel; tests
    // add other users as outsiders.
    void SetUp() override {
        ServiceFixture::SetUp();
        owner = register_user("owner");
        member = register_user("member");
        server = create_server(owner);
        join_server(server, owner, member);
        channel = text_channel(server);
    }

    TestUser owner, member;
    Json server;
    std::string channel;
};

TEST_F(Gateway, IdentifyRefusesBadTokensWithAPolicyClose) {
    WsClient bad(port());
    // A forged token in Identify closes the socket with 1008, the WebSocket policy-violation code.
    bad.send(Json{{"type", "Identify"}, {"token", "forged"}});
    EXPECT_EQ(bad.closed_with(), 1008);

    WsClient impatient(port());
    // Any other frame before Identify is refused the same way.
    impatient.send(Json{{"type", "SetStatus"}, {"status", "online"}});
    EXPECT_EQ(impatient.closed_with(), 1008);
}

TEST_F(Gateway, ChatReachesEveryMemberWithIncreasingEventIds) {
    const auto outsider = register_user("outsider");
    auto owner_socket = gateway(owner);
    auto member_socket = gateway(member);
    auto outsider_socket = gateway(outsider);
    // The member sends through a room socket for the channel, while the ChatMessage events arrive
    // on the gateway sockets.
    auto room = room_socket(member, channel);
    for (const char* text : {"один", "два", "три"}) {
        room->send(Json{{"type", "ChatMessage"}, {"text", text}});
    }
    for (auto* socket : {owner_socket.get(), member_socket.get()}) {
        // previous starts at 0, so the first ev_id must be positive and each following one larger,
        // on each receiving socket.
        std::int64_t previous = 0;
        for (const char* text : {"один", "два", "три"}) {
            const auto event = socket->receive_type("ChatMessage");
            ASSERT_TRUE(event);
            EXPECT_EQ((*event)["text"], text);
            EXPECT_EQ((*event)["user_id"], member.id);
            EXPECT_EQ((*event)["channel_id"], channel);
            const std::int64_t ev_id = (*event)["ev_id"];
            EXPECT_GT(ev_id, previous);
            previous = ev_id;
        }
    }
    // The outsider is not in the server, and 200 ms without a ChatMessage counts as not receiving
    // one.
    for (const auto& frame : outsider_socket->drain(200ms)) {
        EXPECT_NE(frame["type"], "ChatMessage") << to_text(frame);
    }
    // Room sockets carry no gateway events.
    for (const auto& frame : room->drain(100ms)) EXPECT_NE(frame["type"], "ChatMessage");
}

TEST_F(Gateway, PresenceChangesReachCoMembers) {
    // The watcher connects first, so the member's own connecting is a status change it sees.
    auto watcher = gateway(owner);
    auto socket = gateway(member);
    auto online = watcher->receive_type("UserStatusChanged");
    ASSERT_TRUE(online);
    // The whole event is compared, with ev_id copied from it since its value cannot be predicted,
    // so no extra field may appear.
    EXPECT_EQ(*online, (Json{{"ev_id", (*online)["ev_id"]},
                             {"type", "UserStatusChanged"},
                             {"user_id", member.id},
                             {"status", "online"},
                             {"activity", ""},
                             {"custom_status", ""}}));

    socket->send(Json{{"type", "SetActivity"}, {"activity", "Dota 2"}});
    EXPECT_EQ((*watcher->receive_type("UserStatusChanged"))["activity"], "Dota 2");
    socket->send(Json{{"type", "SetCustomStatus"}, {"custom_status", "в отпуске"}});
    EXPECT_EQ((*watcher->receive_type("UserStatusChanged"))["custom_status"], "в отпуске");
    socket->send(Json{{"type", "SetStatus"}, {"status", "dnd"}});
    EXPECT_EQ((*watcher->receive_type("UserStatusChanged"))["status"], "dnd");
    // Invisible: others see offline and no game.
    socket->send(Json{{"type", "SetStatus"}, {"status", "offline"}});
    const auto hidden = watcher->receive_type("UserStatusChanged");
    EXPECT_EQ((*hidden)["status"], "offline");
    EXPECT_EQ((*hidden)["activity"], "");
    socket->send(Json{{"type", "SetStatus"}, {"status", "online"}});
    ASSERT_TRUE(watcher->receive_type("UserStatusChanged"));

    // away is not an accepted status and gets an Error back to the sender.
    socket->send(Json{{"type", "SetStatus"}, {"status", "away"}});
    EXPECT_TRUE(socket->receive_type("Error"));

    socket.reset();  // disconnects
    const auto gone = watcher->receive_type("UserStatusChanged");
    ASSERT_TRUE(gone);
    // Closing the member's only gateway socket makes the member offline to others.
    EXPECT_EQ((*gone)["status"], "offline");
}

TEST_F(Gateway, TypingAndReadMarksReachTheRoom) {
    auto watcher = gateway(owner);
    auto socket = gateway(member);
    socket->send(Json{{"type", "Typing"}, {"channel_id", channel}});
    const auto typing = watcher->receive_type("Typing");
    ASSERT_TRUE(typing);
    EXPECT_EQ((*typing)["user_id"], member.id);
    EXPECT_EQ((*typing)["name"], "member");
    EXPECT_EQ((*typing)["channel_id"], channel);
    EXPECT_TRUE((*typing)["at"].is_number_integer());
    EXPECT_FALSE(typing->contains("ev_id"));  // not kept for resync

    socket->send(Json{{"type", "MessageRead"}, {"channel_id", channel}, {"timestamp", 12345}});
    const auto read = watcher->receive_type("MessageRead");
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)["user_id"], member.id);
    EXPECT_EQ((*read)["timestamp"], 12345);
    // The sender does not get its own Typing back.
    for (const auto& frame : socket->drain(150ms)) EXPECT_NE(frame["type"], "Typing");

    // An unknown channel id gives the sender an Error.
    socket->send(Json{{"type", "Typing"}, {"channel_id", "not-a-channel"}});
    EXPECT_TRUE(socket->receive_type("Error"));
}

TEST_F(Gateway, VoicePresenceIsAnnouncedAndListedOnIdentify) {
    const std::string voice = voice_channel(server);
    auto watcher = gateway(owner);
    // Holding a room socket for a voice channel is what announces voice presence to the server's
    // gateway sockets.
    auto in_voice = room_socket(member, voice);
    const auto joined = watcher->receive_type("VoiceStateUpdate");
    ASSERT_TRUE(joined);
    EXPECT_EQ((*joined)["user_id"], member.id);
    EXPECT_EQ((*joined)["room_id"], voice);
    EXPECT_EQ((*joined)["name"], "member");

    // A fresh connection gets the current voice states right after Identify, which list the
    // member's room.
    WsClient late(port());
    late.send(Json{{"type", "Identify"}, {"token", owner.token}});
    const auto states = late.receive_type("GlobalVoiceState");
    ASSERT_TRUE(states);
    ASSERT_EQ((*states)["states"].size(), 1u);
    EXPECT_EQ((*states)["states"][0]["user_id"], member.id);
    EXPECT_EQ((*states)["states"][0]["room_id"], voice);

    in_voice.reset();  // the socket goes away: the user leaves voice
    const auto left = watcher->receive_type("VoiceStateUpdate");
    ASSERT_TRUE(left);
    // Leaving is announced as a VoiceStateUpdate with an empty room_id.
    EXPECT_EQ((*left)["room_id"], "");
}

}  // namespace
}  // namespace zephro::testing
