/*
 * Checks user search, profile reads and edits, and the friend-request flow through the HTTP API
 * and gateway sockets, on a fresh service from ServiceFixture. Helpers reduce list replies to
 * their ids, in reply order, so both membership and order are compared. Where a push frame such as
 * FriendsChanged or UserProfileChanged is expected, the socket is opened before the triggering
 * request and the frame is awaited with receive_type.
 */
#include "support/service_fixture.h"

namespace zephro::testing {
namespace {

class UsersAndFriends : public ServiceFixture {
protected:
    // Keeps the order of the reply, so a comparison against an expected vector also checks
    // ordering.
    std::vector<std::string> ids(const Json& list) {
        std::vector<std::string> out;
        for (const auto& entry : list) out.push_back(entry["id"]);
        return out;
    }
    std::vector<std::string> friends_of(const TestUser& user) {
        return ids(get("/api/friends", user).json["friends"]);
    }
    std::vector<std::string> requests_of(const TestUser& user) {
        return ids(get("/api/friend-requests", user).json["requests"]);
    }
};

// The query is trimmed and case-folded and must match the whole nickname. Both spellings are found
// in registration order, Зорвель2 is not, and an empty nickname is a 400.
TEST_F(UsersAndFriends, SearchFindsExactNicknamesIgnoringCase) {
    const auto me = register_user("Searcher");
    const auto first = register_user("Зорвель");
    const auto second = register_user("зорвель");
    register_user("Зорвель2");
    const auto found = get("/api/users/search?nickname=" + url_encode(" ЗОРВЕЛЬ "), me);
    ASSERT_EQ(found.status, 200);
    EXPECT_EQ(ids(found.json["users"]), (std::vector<std::string>{first.id, second.id}));
    EXPECT_TRUE(get("/api/users/search?nickname=nobody", me).json["users"].empty());
    EXPECT_EQ(get("/api/users/search?nickname=", me).status, 400);
}

// With no socket connected, the user reads as offline.
TEST_F(UsersAndFriends, ProfileShowsPresenceOnlyWhileConnected) {
    const auto viewer = register_user("viewer");
    const auto player = register_user("player");
    auto profile = get("/api/users/" + player.id, viewer);
    ASSERT_EQ(profile.status, 200);
    EXPECT_EQ(profile.json["user"]["status"], "offline");
    EXPECT_TRUE(profile.json["user"]["createdAt"].is_number_integer());

    auto socket = gateway(player);
    socket->send(Json{{"type", "SetStatus"}, {"status", "dnd"}});
    socket->send(Json{{"type", "SetActivity"}, {"activity", "CS2"}});
    // ResyncDone serves as a barrier: once it arrives, the earlier SetStatus and SetActivity
    // frames have been handled, so the profile read below sees them.
    socket->send(Json{{"type", "Resync"}, {"last_seq", 0}});
    ASSERT_TRUE(socket->receive_type("ResyncDone"));  // the frames before it are handled
    profile = get("/api/users/" + player.id, viewer);
    EXPECT_EQ(profile.json["user"]["status"], "dnd");
    EXPECT_EQ(profile.json["user"]["activity"], "CS2");
    EXPECT_EQ(get("/api/users/nobody", viewer).status, 404);
}

// Editing another user's profile is a 403. Request fields are snake_case, while the returned user
// uses camelCase keys.
TEST_F(UsersAndFriends, ProfileEditsChangeOnlyGivenFieldsAndOnlyOwnProfile) {
    const auto me = register_user("me");
    const auto other = register_user("other");
    EXPECT_EQ(patch("/api/users/" + other.id, Json{{"nickname", "x"}}, me).status, 403);

    auto reply = patch("/api/users/" + me.id, Json{{"avatar_frame", "gold"}}, me);
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.json["user"]["avatarFrame"], "gold");
    EXPECT_EQ(reply.json["user"]["nickname"], "me");
    // avatarFrame survives a patch that does not name it, so only the fields given are changed.
    reply = patch("/api/users/" + me.id,
                  Json{{"nickname", "renamed"}, {"banner", "https://img.zephro.test/b.png"}}, me);
    EXPECT_EQ(reply.json["user"]["avatarFrame"], "gold");
    EXPECT_EQ(reply.json["user"]["banner"], "https://img.zephro.test/b.png");
    EXPECT_EQ(get("/api/me", me).json["user"], reply.json["user"]);
    // An empty nickname and a non-string avatar are both refused with 400.
    EXPECT_EQ(patch("/api/users/" + me.id, Json{{"nickname", ""}}, me).status, 400);
    EXPECT_EQ(patch("/api/users/" + me.id, Json{{"avatar", 3}}, me).status, 400);
}

TEST_F(UsersAndFriends, ProfileChangesReachFriends) {
    const auto me = register_user("me");
    const auto pal = register_user("pal");
    // The friendship is made first, then pal's socket is opened, so the profile change below is
    // pushed to pal.
    post("/api/users/" + pal.id + "/friend-request", Json::object(), me);
    post("/api/users/" + me.id + "/friend-request/accept", Json::object(), pal);
    auto pal_socket = gateway(pal);
    patch("/api/users/" + me.id,
          Json{{"nickname", "Новый"}, {"avatar", "https://img.zephro.test/a.png"}}, me);
    const auto change = pal_socket->receive_type("UserProfileChanged");
    ASSERT_TRUE(change);
    EXPECT_EQ((*change)["user_id"], me.id);
    EXPECT_EQ((*change)["name"], "Новый");
    EXPECT_EQ((*change)["avatar"], "https://img.zephro.test/a.png");
    // The frame is empty because the avatar frame was never set.
    EXPECT_EQ((*change)["avatar_frame"], "");
}

TEST_F(UsersAndFriends, RequestAcceptRemove) {
    const auto alice = register_user("alice");
    const auto bob = register_user("bob");
    // The socket is opened before the request so the FriendsChanged push cannot arrive unseen.
    auto bob_socket = gateway(bob);
    ASSERT_EQ(post("/api/users/" + bob.id + "/friend-request", Json::object(), alice).status, 200);
    const auto told = bob_socket->receive_type("FriendsChanged");
    ASSERT_TRUE(told);
    // The frame names its recipient, bob, not the sender.
    EXPECT_EQ((*told)["user_id"], bob.id);
    EXPECT_EQ(requests_of(bob), std::vector<std::string>{alice.id});
    // A pending request is listed only for the user who received it.
    EXPECT_TRUE(requests_of(alice).empty());

    ASSERT_EQ(post("/api/users/" + alice.id + "/friend-request/accept", Json::object(), bob).status,
              200);
    EXPECT_EQ(friends_of(alice), std::vector<std::string>{bob.id});
    EXPECT_EQ(friends_of(bob), std::vector<std::string>{alice.id});
    EXPECT_TRUE(requests_of(bob).empty());

    ASSERT_EQ(del("/api/friends/" + alice.id, bob).status, 200);
    EXPECT_TRUE(friends_of(alice).empty());
    // Removing a friendship that no longer exists is a 404.
    EXPECT_EQ(del("/api/friends/" + alice.id, bob).status, 404);
}

TEST_F(UsersAndFriends, DeclineMutualRequestsAndRefusals) {
    const auto alice = register_user("alice");
    const auto bob = register_user("bob");
    post("/api/users/" + bob.id + "/friend-request", Json::object(), alice);
    EXPECT_EQ(
        post("/api/users/" + alice.id + "/friend-request/decline", Json::object(), bob).status,
        200);
    EXPECT_TRUE(requests_of(bob).empty());
    // A declined request is gone, so accepting it afterwards is a 404.
    EXPECT_EQ(post("/api/users/" + alice.id + "/friend-request/accept", Json::object(), bob).status,
              404);

    // Asking someone who already asked makes the friendship.
    post("/api/users/" + bob.id + "/friend-request", Json::object(), alice);
    // The second request, in the opposite direction, makes the friendship without any accept call.
    post("/api/users/" + alice.id + "/friend-request", Json::object(), bob);
    EXPECT_EQ(friends_of(alice), std::vector<std::string>{bob.id});

    const auto self = post("/api/users/" + alice.id + "/friend-request", Json::object(), alice);
    EXPECT_EQ(self.status, 400);
    EXPECT_EQ(self.json["error"], "Нельзя добавить самого себя");
    // Asking yourself is a 400 with a fixed message, and an unknown user id is a 404.
    EXPECT_EQ(post("/api/users/ghost/friend-request", Json::object(), alice).status, 404);
}

}  // namespace
}  // namespace zephro::testing
