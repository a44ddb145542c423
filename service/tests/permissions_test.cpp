// Who may read, write, manage and moderate what.
#include "support/service_fixture.h"

namespace zephro::testing {
namespace {

// channel is filled in SetUp. owner_gateway stays null until a test calls gateway(owner), and
// post_message needs it.
class Permissions : public RankedServerFixture {
protected:
    void SetUp() override {
        RankedServerFixture::SetUp();
        channel = text_channel(server);
    }

    // Sends a chat message on the author's room socket; the event the owner's gateway got.
    Json post_message(WsClient& room, const std::string& text) {
        // The message counts as posted only once the owner's gateway announces it; otherwise this
        // throws, failing the test.
        room.send(Json{{"type", "ChatMessage"}, {"text", text}});
        const auto event = owner_gateway->receive_type("ChatMessage");
        if (!event) throw std::runtime_error("message not announced");
        return *event;
    }

    // Returns the refusal text, or the placeholder "(no ChatDenied)" so that an EXPECT_EQ fails
    // with a readable value instead of aborting.
    std::string denial(WsClient& room, const Json& frame) {
        room.send(frame);
        const auto denied = room.receive_type("ChatDenied");
        return denied ? (*denied)["message"].get<std::string>() : "(no ChatDenied)";
    }

    std::string channel;
    std::unique_ptr<WsClient> owner_gateway;
};

TEST_F(Permissions, NonMembersCannotReadOrJoinChannels) {
    // Both reading history and listing pins over HTTP are refused to someone outside the server.
    EXPECT_EQ(get("/api/messages?room_id=" + channel, outsider).status, 403);
    EXPECT_EQ(get("/api/channels/" + channel + "/pinned", outsider).status, 403);
    auto socket = identified_socket(outsider);
    socket->send(Json{{"type", "JoinRoom"}, {"room_id", channel}});
    EXPECT_TRUE(socket->receive_type("ChatDenied"));
    socket->send(Json{{"type", "JoinRoom"}, {"room_id", voice_channel(server)}});
    // The same refusal uses VoiceDenied for a voice channel and ChatDenied for a text channel.
    EXPECT_TRUE(socket->receive_type("VoiceDenied"));
    // Chat without a joined room is refused too.
    EXPECT_EQ(denial(*socket, Json{{"type", "ChatMessage"}, {"text", "hi"}}),
              "Сначала войдите в канал");
}

TEST_F(Permissions, OnlyModeratorsDeleteOthersMessagesAndOnlyAuthorsEdit) {
    owner_gateway = gateway(owner);
    auto member_room = room_socket(member, channel);
    auto moderator_room = room_socket(moderator, channel);
    // Both ids come from the events the owner's gateway received.
    const std::string first = post_message(*member_room, "первое")["id"];
    const std::string second = post_message(*member_room, "второе")["id"];

    auto other_member = register_user("other");
    join_server(server, owner, other_member);
    auto other_room = room_socket(other_member, channel);
    // An ordinary member may not delete another member's message.
    EXPECT_EQ(denial(*other_room, Json{{"type", "DeleteMessage"}, {"message_id", first}}),
              "Удалять чужие сообщения могут только модераторы и владелец");
    // Even a moderator may not edit someone else's message.
    EXPECT_EQ(denial(*moderator_room,
                     Json{{"type", "EditMessage"}, {"message_id", first}, {"new_text", "x"}}),
              "Изменять можно только свои сообщения");

    moderator_room->send(Json{{"type", "DeleteMessage"}, {"message_id", first}});
    const auto deleted = owner_gateway->receive_type("MessageDeleted");
    ASSERT_TRUE(deleted);
    EXPECT_EQ((*deleted)["message_id"], first);
    // The delete event names the channel as well as the message.
    EXPECT_EQ((*deleted)["channel_id"], channel);

    member_room->send(
        Json{{"type", "EditMessage"}, {"message_id", second}, {"new_text", "правка"}});
    const auto edited = owner_gateway->receive_type("MessageEdited");
    ASSERT_TRUE(edited);
    EXPECT_EQ((*edited)["new_text"], "правка");
    // One message remains: the first was deleted and the second edited.
    const auto history = get("/api/messages?room_id=" + channel, owner).json["messages"];
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["text"], "правка");
}

TEST_F(Permissions, DirectMessageRoomsBelongToTheirTwoUsers) {
    // The DM room id puts the two user ids in string order, smaller first: for ids "b" and "a" it
    // is "dm_a_b".
    const std::string room = member.id < owner.id ? "dm_" + member.id + "_" + owner.id
                                                  : "dm_" + owner.id + "_" + member.id;
    const auto sent = post("/api/dms/" + room + "/messages", Json{{"text", "лично"}}, member);
    ASSERT_EQ(sent.status, 200) << sent.body;
    const std::string message = sent.json["message"]["id"];

    // Every read, write, edit, delete and reaction route refuses a user who is not one of the two
    // participants.
    EXPECT_EQ(get("/api/messages?room_id=" + room, outsider).status, 403);
    EXPECT_EQ(post("/api/dms/" + room + "/messages", Json{{"text", "x"}}, outsider).status, 403);
    EXPECT_EQ(
        patch("/api/dms/" + room + "/messages/" + message, Json{{"text", "x"}}, outsider).status,
        403);
    EXPECT_EQ(del("/api/dms/" + room + "/messages/" + message, outsider).status, 403);
    EXPECT_EQ(
        post("/api/messages/" + message + "/reactions", Json{{"emoji", "👍"}}, outsider).status,
        403);
    // The other participant may read but not change someone else's message.
    EXPECT_EQ(get("/api/messages?room_id=" + room, owner).status, 200);
    EXPECT_EQ(patch("/api/dms/" + room + "/messages/" + message, Json{{"text", "x"}}, owner).status,
              403);
    EXPECT_EQ(del("/api/dms/" + room + "/messages/" + message, owner).status, 403);
}

TEST_F(Permissions, WriteRankAndSlowModeHoldForMembersOnly) {
    owner_gateway = gateway(owner);
    // With write_role set to moderator, the member is refused while the moderator may still post.
    ASSERT_EQ(patch("/api/channels/" + channel, Json{{"write_role", "moderator"}}, owner).status,
              200);
    auto member_room = room_socket(member, channel);
    auto moderator_room = room_socket(moderator, channel);
    EXPECT_EQ(denial(*member_room, Json{{"type", "ChatMessage"}, {"text", "можно?"}}),
              "У вас нет прав писать в этом канале");
    post_message(*moderator_room, "модератор пишет");

    // Write access is back for members, with a 60-second slow mode. The member's first message
    // passes and the second is refused.
    ASSERT_EQ(
        patch("/api/channels/" + channel, Json{{"write_role", "member"}, {"slowmode", 60}}, owner)
            .status,
        200);
    post_message(*member_room, "раз");
    const std::string refused =
        denial(*member_room, Json{{"type", "ChatMessage"}, {"text", "два"}});
    EXPECT_TRUE(refused.starts_with("Медленный режим")) << refused;
    // Two messages in a row from the moderator show that slow mode does not apply to moderators.
    post_message(*moderator_room, "модератор без ожидания");
    post_message(*moderator_room, "и ещё");
}

TEST_F(Permissions, SpeakRankGatesVoiceJoins) {
    const std::string voice = voice_channel(server);
    // With speak_role set to moderator, a member's voice join is refused with VoiceDenied.
    ASSERT_EQ(patch("/api/channels/" + voice, Json{{"speak_role", "moderator"}}, owner).status,
              200);
    auto socket = identified_socket(member);
    socket->send(Json{{"type", "JoinRoom"}, {"room_id", voice}});
    const auto denied = socket->receive_type("VoiceDenied");
    ASSERT_TRUE(denied);
    EXPECT_EQ((*denied)["message"], "У вас нет прав говорить в этом канале");
    room_socket(moderator, voice);  // allowed
}

// Whether signalling from a room socket still reaches `peer` in the room.
bool still_signalling(WsClient& socket, WsClient& peer, const TestUser& peer_user) {
    // Returns true only if an Offer shows up on the peer within 200 ms. Other frames drained in
    // that time are consumed and lost.
    socket.send(Json{{"type", "Offer"}, {"target", peer_user.id}, {"sdp", "v=0"}});
    for (const auto& frame : peer.drain(200ms)) {
        if (frame["type"] == "Offer") return true;
    }
    return false;
}

TEST_F(Permissions, ARaisedSpeakRankTakesThoseBelowItOutOfTheRoom) {
    const std::string voice = voice_channel(server);
    owner_gateway = gateway(owner);
    auto staying = room_socket(moderator, voice);
    auto leaving = room_socket(member, voice);
    // A second socket of the member in the room, while the member's voice state follows a
    // later join elsewhere: it must go too.
    auto stale = room_socket(member, voice);
    // A second voice channel, so the member's voice state can move away while the stale socket
    // stays in the first room.
    const std::string other_voice = post("/api/servers/" + server_id + "/channels",
                                         Json{{"name", "Второй"}, {"type", "voice"}}, owner)
                                        .json["channel"]["id"];
    auto elsewhere = room_socket(member, other_voice);
    // Before the rank change, the stale socket still relays, so its later refusal is due to the
    // change.
    ASSERT_TRUE(still_signalling(*stale, *staying, moderator));

    ASSERT_EQ(patch("/api/channels/" + voice, Json{{"speak_role", "moderator"}}, owner).status,
              200);
    // Only one UserLeft for the member is expected, although two of the member's sockets were in
    // the room.
    const auto left = staying->receive_type("UserLeft");
    ASSERT_TRUE(left);
    EXPECT_EQ((*left)["user_id"], member.id);
    for (auto* socket : {leaving.get(), stale.get()}) {
        EXPECT_FALSE(still_signalling(*socket, *staying, moderator));
        // This Error is the reply to the Offer that still_signalling just sent.
        const auto refused = socket->receive_type("Error");
        ASSERT_TRUE(refused);
        EXPECT_EQ((*refused)["message"], "Сначала войдите в комнату");
    }
    // The moderator stays and may still be reached by another moderator.
    auto second_moderator = register_user("mod2");
    join_server(server, owner, second_moderator);
    set_rank(server, second_moderator, "moderator");
    auto joining = room_socket(second_moderator, voice);
    // A newly joined moderator can still reach the one who stayed, so the room itself is intact.
    EXPECT_TRUE(still_signalling(*joining, *staying, moderator));
}

TEST_F(Permissions, ALoweredRankTakesTheMemberOutOfVoiceAboveIt) {
    const std::string voice = voice_channel(server);
    ASSERT_EQ(patch("/api/channels/" + voice, Json{{"speak_role", "moderator"}}, owner).status,
              200);
    owner_gateway = gateway(owner);
    auto owner_room = room_socket(owner, voice);
    auto demoted = room_socket(moderator, voice);
    // Demoting the moderator to member below the channel's speak rank must remove them from the
    // room.
    ASSERT_EQ(post("/api/servers/" + server_id + "/members/" + moderator.id + "/role",
                   Json{{"role", "member"}}, owner)
                  .status,
              200);
    const auto left = owner_room->receive_type("UserLeft");
    ASSERT_TRUE(left);
    EXPECT_EQ((*left)["user_id"], moderator.id);
    // The others see the voice state end.
    for (;;) {
        const auto update = owner_gateway->receive_type("VoiceStateUpdate");
        ASSERT_TRUE(update);
        if ((*update)["user_id"] == moderator.id && (*update)["room_id"] == "") break;
    }
    EXPECT_FALSE(still_signalling(*demoted, *owner_room, owner));
}

TEST_F(Permissions, OnlyTheOwnerPins) {
    owner_gateway = gateway(owner);
    auto member_room = room_socket(member, channel);
    const std::string message = post_message(*member_room, "закрепи")["id"];
    const std::string pin = "/api/channels/" + channel + "/messages/" + message + "/pin";
    // Pinning is refused to the moderator and the member, and only the owner succeeds.
    EXPECT_EQ(post(pin, Json::object(), moderator).status, 403);
    EXPECT_EQ(post(pin, Json::object(), member).status, 403);
    EXPECT_EQ(post(pin, Json::object(), owner).status, 200);
    // Unpinning is refused to a moderator too.
    EXPECT_EQ(del(pin, moderator).status, 403);
}

}  // namespace
}  // namespace zephro::testing
