// Direct messages, reactions and pins, with the events they announce.
#include "support/service_fixture.h"

namespace zephro::testing {
namespace {

class Messages : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        alice = register_user("alice");
        bob = register_user("bob");
        // The room id puts the smaller user id first, the only order the service accepts, as the
        // order case in DirectMessageRoomsMustBeWellFormed checks.
        room =
            alice.id < bob.id ? "dm_" + alice.id + "_" + bob.id : "dm_" + bob.id + "_" + alice.id;
    }

    std::string dm(const std::string& suffix = "") {
        // An empty suffix addresses the room's message list; "/" plus a message id addresses one
        // message.
        return "/api/dms/" + room + "/messages" + suffix;
    }

    TestUser alice, bob;
    std::string room;
};

TEST_F(Messages, DirectMessagesReachBothUsersOnce) {
    auto alice_socket = gateway(alice);
    auto bob_socket = gateway(bob);
    const auto sent = post(dm(), Json{{"text", "привет"}}, alice);
    ASSERT_EQ(sent.status, 200) << sent.body;
    const Json message = sent.json["message"];
    EXPECT_EQ(message["room_id"], room);
    EXPECT_EQ(message["user_id"], alice.id);
    EXPECT_EQ(message["text"], "привет");
    // The sender's and the recipient's sockets each receive the ChatMessage, with channel_id set
    // to the room and name the sender's nickname.
    for (auto* socket : {alice_socket.get(), bob_socket.get()}) {
        const auto event = socket->receive_type("ChatMessage");
        ASSERT_TRUE(event);
        EXPECT_EQ((*event)["id"], message["id"]);
        EXPECT_EQ((*event)["channel_id"], room);
        EXPECT_EQ((*event)["name"], "alice");
    }

    const auto reply = post(dm(), Json{{"text", "ответ"}, {"reply_to", message["id"]}}, bob);
    EXPECT_EQ(reply.json["message"]["reply_to"], message["id"]);
    // reply_to naming an unknown message is refused and stores nothing.
    EXPECT_EQ(post(dm(), Json{{"text", "x"}, {"reply_to", "missing"}}, bob).status, 400);

    ASSERT_EQ(patch(dm("/" + message["id"].get<std::string>()), Json{{"text", "исправлено"}}, alice)
                  .status,
              200);
    auto edited = bob_socket->receive_type("MessageEdited");
    ASSERT_TRUE(edited);
    EXPECT_EQ((*edited)["message_id"], message["id"]);
    EXPECT_EQ((*edited)["new_text"], "исправлено");

    ASSERT_EQ(del(dm("/" + message["id"].get<std::string>()), alice).status, 200);
    auto deleted = bob_socket->receive_type("MessageDeleted");
    ASSERT_TRUE(deleted);
    EXPECT_EQ((*deleted)["channel_id"], room);
    // After the first message is deleted only bob's reply remains.
    EXPECT_EQ(get("/api/messages?room_id=" + room, bob).json["messages"].size(), 1u);
}

TEST_F(Messages, DirectMessageRoomsMustBeWellFormed) {
    const struct {
        std::string room;
        int status;
    } cases[] = {
        {"dm_" + alice.id + "_" + alice.id, 404},  // not two users
        {"dm_" + alice.id + "_zzzz", 404},         // no such user
        {"dm_" + std::max(alice.id, bob.id) + "_" + std::min(alice.id, bob.id), 404},  // order
        {"general", 404},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(post("/api/dms/" + c.room + "/messages", Json{{"text", "x"}}, alice).status,
                  c.status)
            << c.room;
    }
    // Blank text and text of 4001 characters are both 400.
    EXPECT_EQ(post(dm(), Json{{"text", "   "}}, alice).status, 400);
    EXPECT_EQ(post(dm(), Json{{"text", std::string(4001, 'a')}}, alice).status, 400);
}

TEST_F(Messages, ReactionsAreAnnouncedAndTakenBack) {
    auto bob_socket = gateway(bob);
    const std::string message = post(dm(), Json{{"text", "реагируй"}}, alice).json["message"]["id"];
    ASSERT_EQ(post("/api/messages/" + message + "/reactions", Json{{"emoji", "👍"}}, alice).status,
              200);
    const auto added = bob_socket->receive_type("ReactionAdded");
    ASSERT_TRUE(added);
    // ev_id is copied from the frame because the service assigns it; avatar is empty for a user
    // without one.
    EXPECT_EQ(*added, (Json{{"ev_id", (*added)["ev_id"]},
                            {"type", "ReactionAdded"},
                            {"message_id", message},
                            {"channel_id", room},
                            {"emoji", "👍"},
                            {"user_id", alice.id},
                            {"name", "alice"},
                            {"avatar", ""}}));

    // The emoji is URL-encoded because it goes into the path and is not ASCII.
    ASSERT_EQ(del("/api/messages/" + message + "/reactions/" + url_encode("👍"), alice).status, 200);
    const auto removed = bob_socket->receive_type("ReactionRemoved");
    ASSERT_TRUE(removed);
    EXPECT_EQ((*removed)["emoji"], "👍");
    EXPECT_EQ((*removed)["user_id"], alice.id);
    // Removing the only reaction leaves an empty reactions object rather than dropping the key.
    EXPECT_EQ(get("/api/messages?room_id=" + room, bob).json["messages"][0]["reactions"],
              Json::object());

    // Empty, whitespace-only and space-padded emoji are all refused.
    for (const char* bad : {"", " ", " 👍"}) {
        EXPECT_EQ(
            post("/api/messages/" + message + "/reactions", Json{{"emoji", bad}}, alice).status,
            400);
    }
    // Twenty distinct reactions e0 to e19 from one user are accepted, and the twenty-first, e20,
    // is 400.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(post("/api/messages/" + message + "/reactions",
                       Json{{"emoji", "e" + std::to_string(i)}}, alice)
                      .status,
                  200);
    }
    EXPECT_EQ(post("/api/messages/" + message + "/reactions", Json{{"emoji", "e20"}}, alice).status,
              400);
    EXPECT_EQ(post("/api/messages/missing/reactions", Json{{"emoji", "👍"}}, alice).status, 404);
}

TEST_F(Messages, PinsListNewestFirstAndFollowDeletion) {
    const Json server = create_server(alice);
    join_server(server, alice, bob);
    const std::string channel = text_channel(server);
    auto bob_socket = gateway(bob);
    // Channel messages are sent over a room socket, and their ids are read back from bob's
    // gateway.
    auto room_of_alice = room_socket(alice, channel);
    std::vector<std::string> ids;
    for (const char* text : {"первое", "второе"}) {
        room_of_alice->send(Json{{"type", "ChatMessage"}, {"text", text}});
        ids.push_back((*bob_socket->receive_type("ChatMessage"))["id"]);
    }
    const auto pin_path = [&](const std::string& id) {
        return "/api/channels/" + channel + "/messages/" + id + "/pin";
    };
    ASSERT_EQ(post(pin_path(ids[0]), Json::object(), alice).status, 200);
    const auto pinned = bob_socket->receive_type("MessagePinned");
    ASSERT_TRUE(pinned);
    EXPECT_EQ((*pinned)["message_id"], ids[0]);
    EXPECT_EQ((*pinned)["channel_id"], channel);
    EXPECT_EQ((*pinned)["text"], "первое");
    EXPECT_EQ((*pinned)["user_id"], alice.id);
    ASSERT_EQ(post(pin_path(ids[1]), Json::object(), alice).status, 200);
    ASSERT_EQ(post(pin_path(ids[1]), Json::object(), alice).status, 200);  // already pinned

    auto list = get("/api/channels/" + channel + "/pinned", bob).json["pinned"];
    ASSERT_EQ(list.size(), 2u);
    // Newest pin first: ids[1] was pinned after ids[0].
    EXPECT_EQ(list[0]["id"], ids[1]);
    EXPECT_EQ(list[1]["channel_id"], channel);
    EXPECT_TRUE(list[1]["pinned_at"].is_number_integer());

    ASSERT_EQ(del(pin_path(ids[1]), alice).status, 200);
    EXPECT_TRUE(bob_socket->receive_type("MessageUnpinned"));
    // Deleting a pinned message through the room socket also removes it from the pinned list,
    // leaving it empty since ids[1] was unpinned.
    room_of_alice->send(Json{{"type", "DeleteMessage"}, {"message_id", ids[0]}});
    ASSERT_TRUE(bob_socket->receive_type("MessageDeleted"));
    EXPECT_TRUE(get("/api/channels/" + channel + "/pinned", bob).json["pinned"].empty());

    // A message of another room cannot be pinned here.
    const std::string direct = post(dm(), Json{{"text", "x"}}, alice).json["message"]["id"];
    EXPECT_EQ(post(pin_path(direct), Json::object(), alice).status, 404);
}

}  // namespace
}  // namespace zephro::testing
