// Room sockets: membership and the relaying of voice signalling.
#include "support/service_fixture.h"

namespace zephro::testing {
namespace {

// The fixture supplies alice (the owner), bob and carol as members of one server, with the
// server's voice channel id in voice.
class Rooms : public WithVoiceParty<ServiceFixture> {};

// bob sends JoinRoom himself so that he can read RoomUsers, which room_socket would consume. At
// that point only alice is listed, with empty avatar fields.
TEST_F(Rooms, VoiceRoomsListAndAnnounceTheirUsers) {
    auto a = room_socket(alice, voice);
    auto b = identified_socket(bob);
    b->send(Json{{"type", "JoinRoom"}, {"room_id", voice}});
    const auto users = b->receive_type("RoomUsers");
    ASSERT_TRUE(users);
    ASSERT_EQ((*users)["users"].size(), 1u);
    EXPECT_EQ((*users)["users"][0],
              (Json{{"id", alice.id}, {"name", "alice"}, {"avatar", ""}, {"avatar_frame", ""}}));
    const auto joined = a->receive_type("UserJoined");
    ASSERT_TRUE(joined);
    EXPECT_EQ((*joined)["user_id"], bob.id);
    EXPECT_EQ((*joined)["name"], "bob");

    b->send(Json{{"type", "LeaveRoom"}});
    const auto left = a->receive_type("UserLeft");
    ASSERT_TRUE(left);
    EXPECT_EQ((*left)["user_id"], bob.id);

    auto c = room_socket(carol, voice);
    ASSERT_TRUE(a->receive_type("UserJoined"));
    // Destroying the client closes its connection, and the service must treat that like LeaveRoom.
    c.reset();  // a dropped socket leaves too
    EXPECT_TRUE(a->receive_type("UserLeft"));
}

// alice claims carol as the sender, but bob sees alice as the sender, and the relayed frame must
// equal the expected Json exactly. That means the target field is stripped before relaying.
TEST_F(Rooms, SignallingGoesToTheTargetOnlyWithTheRealSender) {
    auto a = room_socket(alice, voice);
    auto b = room_socket(bob, voice);
    auto c = room_socket(carol, voice);
    a->send(
        Json{{"type", "Offer"}, {"target", bob.id}, {"sender", carol.id}, {"sdp", "v=0 offer"}});
    const auto offer = b->receive_type("Offer");
    ASSERT_TRUE(offer);
    EXPECT_EQ(*offer, (Json{{"type", "Offer"}, {"sender", alice.id}, {"sdp", "v=0 offer"}}));

    b->send(Json{{"type", "Answer"}, {"target", alice.id}, {"sdp", "v=0 answer"}});
    EXPECT_EQ((*a->receive_type("Answer"))["sender"], bob.id);
    const std::string candidate =
        R"({"candidate":"candidate:1 1 udp 1 127.0.0.1 5000 typ host","sdpMid":"0"})";
    b->send(Json{{"type", "IceCandidate"}, {"target", alice.id}, {"candidate", candidate}});
    EXPECT_EQ((*a->receive_type("IceCandidate"))["candidate"], candidate);

    // carol is in the same room but is no target, so nothing she receives within 150 ms may be
    // signalling.
    for (const auto& frame : c->drain(150ms)) {
        EXPECT_TRUE(frame["type"] != "Offer" && frame["type"] != "Answer" &&
                    frame["type"] != "IceCandidate")
            << to_text(frame);
    }
    // Nobody outside the room is reached.
    const auto text = text_channel(server);
    // carol's second socket is joined to the text channel, so an offer to carol must not reach her
    // there.
    auto elsewhere = room_socket(carol, text);
    a->send(Json{{"type", "Offer"}, {"target", carol.id}, {"sdp", "x"}});
    for (const auto& frame : elsewhere->drain(150ms)) EXPECT_NE(frame["type"], "Offer");
    // This offer lacks an sdp field, and alice gets an Error frame back on her own socket.
    a->send(Json{{"type", "Offer"}, {"target", bob.id}});
    EXPECT_TRUE(a->receive_type("Error"));
}

// Text rooms answer JoinRoom with an empty user list even while alice is in, and they announce no
// joins.
TEST_F(Rooms, TextRoomsDoNotListTheirReaders) {
    const std::string text = text_channel(server);
    auto a = room_socket(alice, text);
    auto b = identified_socket(bob);
    b->send(Json{{"type", "JoinRoom"}, {"room_id", text}});
    const auto users = b->receive_type("RoomUsers");
    ASSERT_TRUE(users);
    EXPECT_TRUE((*users)["users"].empty());
    for (const auto& frame : a->drain(150ms)) EXPECT_NE(frame["type"], "UserJoined");
}

// The message is sent on the room socket but must show up on bob's separate gateway, tagged with
// the voice channel's id.
TEST_F(Rooms, ChatSentOnARoomSocketComesBackOnTheSendersGateway) {
    auto own_gateway = gateway(bob);
    auto room = room_socket(bob, voice);  // the chat beside a voice channel
    room->send(Json{{"type", "ChatMessage"}, {"text", "из голосового"}, {"reply_to", ""}});
    const auto message = own_gateway->receive_type("ChatMessage");
    ASSERT_TRUE(message);
    EXPECT_EQ((*message)["channel_id"], voice);
    EXPECT_EQ((*message)["user_id"], bob.id);
}

}  // namespace
}  // namespace zephro::testing
