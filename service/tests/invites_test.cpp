/*
 * Exercises server invitations end to end over HTTP and the gateway: direct invitations between
 * friends, with their accept and decline paths, and shareable invite links with a use limit. SetUp
 * registers an owner and a guest and has the owner create a server, so every test starts with a
 * one-member server and two users who are not yet friends. invite() posts the target's id with the
 * full server object the owner got back, acting as whichever user the caller names. Tests open
 * gateway sockets before the HTTP calls whose events they then read by type.
 */
#include "support/service_fixture.h"

namespace zephro::testing {
namespace {

class Invites : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        owner = register_user("owner");
        guest = register_user("guest");
        server = create_server(owner, "Клуб");
        server_id = server["id"];
    }

    HttpResult invite(const TestUser& from, const TestUser& to) {
        // The body carries the whole server Json returned by create_server, not just its id; the
        // last check of DeclinesAndRefusals shows that a body without it is refused with 400.
        return post("/api/servers/invite", Json{{"to_id", to.id}, {"server", server}}, from);
    }

    TestUser owner, guest;
    Json server;
    std::string server_id;
};

TEST_F(Invites, AFriendIsInvitedAndAccepts) {
    befriend(owner, guest);
    // Both sockets are opened before the invitation so they are connected when ServerInvite,
    // ServersChanged and ServerInviteAccepted are sent.
    auto guest_socket = gateway(guest);
    auto owner_socket = gateway(owner);
    ASSERT_EQ(invite(owner, guest).status, 200);
    const auto told = guest_socket->receive_type("ServerInvite");
    ASSERT_TRUE(told);
    EXPECT_EQ((*told)["from_name"], "owner");
    EXPECT_EQ((*told)["server"]["name"], "Клуб");

    const auto list = get("/api/server-invites", guest).json["invites"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["from_id"], owner.id);
    EXPECT_EQ(list[0]["from_name"], "owner");
    // A user registered without an avatar is listed with an empty avatar string.
    EXPECT_EQ(list[0]["from_avatar"], "");
    EXPECT_EQ(list[0]["server"]["id"], server_id);
    EXPECT_EQ(list[0]["server"]["ownerId"], owner.id);
    // The list entry embeds the full server, including the two channels the newly created server
    // has.
    EXPECT_EQ(list[0]["server"]["channels"].size(), 2u);

    const auto accepted =
        post("/api/server-invites/" + list[0]["id"].get<std::string>() + "/accept", Json::object(),
             guest);
    ASSERT_EQ(accepted.status, 200) << accepted.body;
    EXPECT_EQ(accepted.json["server"]["id"], server_id);
    EXPECT_EQ(accepted.json["server"]["myRole"], "member");
    // Accepting sends the owner two frames, ServersChanged for the server and the
    // ServerInviteAccepted answer; each is looked up by its type.
    const auto changed = owner_socket->receive_type("ServersChanged");
    ASSERT_TRUE(changed);
    EXPECT_EQ((*changed)["server_id"], server_id);
    const auto answered = owner_socket->receive_type("ServerInviteAccepted");
    ASSERT_TRUE(answered);
    EXPECT_EQ((*answered)["to_name"], "guest");
    EXPECT_TRUE(get("/api/server-invites", guest).json["invites"].empty());
    EXPECT_EQ(get("/api/servers", guest).json["servers"].size(), 1u);
    EXPECT_EQ(invite(owner, guest).status, 409);  // already a member
}

TEST_F(Invites, DeclinesAndRefusals) {
    const auto stranger = register_user("stranger");
    EXPECT_EQ(invite(owner, stranger).status, 403);  // not a friend
    befriend(owner, guest);
    befriend(guest, stranger);
    auto owner_socket = gateway(owner);
    ASSERT_EQ(invite(owner, guest).status, 200);
    ASSERT_EQ(invite(owner, guest).status, 200);  // a second invitation changes nothing
    const auto list = get("/api/server-invites", guest).json["invites"];
    // The duplicate invitation is not listed, so the guest still has exactly one pending.
    ASSERT_EQ(list.size(), 1u);
    const std::string id = list[0]["id"];
    // Someone other than the invitee gets 404 for the invitation, as if it did not exist.
    EXPECT_EQ(post("/api/server-invites/" + id + "/accept", Json::object(), stranger).status, 404);
    ASSERT_EQ(post("/api/server-invites/" + id + "/decline", Json::object(), guest).status, 200);
    const auto answered = owner_socket->receive_type("ServerInviteDeclined");
    ASSERT_TRUE(answered);
    EXPECT_EQ((*answered)["to_name"], "guest");
    // Once declined the invitation is gone, so accepting it afterwards is also 404.
    EXPECT_EQ(post("/api/server-invites/" + id + "/accept", Json::object(), guest).status, 404);

    // Members do not invite; moderators do.
    join_server(server, owner, guest);
    EXPECT_EQ(invite(guest, stranger).status, 403);
    set_rank(server, guest, "moderator");
    EXPECT_EQ(invite(guest, stranger).status, 200);
    EXPECT_EQ(post("/api/servers/invite", Json{{"to_id", stranger.id}}, guest).status, 400);
}

TEST_F(Invites, LinksAreAddressesOnThisNodeWithALimitedNumberOfUses) {
    // Before any link is created the endpoint answers with an empty object.
    EXPECT_EQ(get("/api/servers/" + server_id + "/invite-link", owner).json, Json::object());
    const auto created =
        post("/api/servers/" + server_id + "/invite-link", Json{{"maxUses", 1}}, owner);
    ASSERT_EQ(created.status, 200) << created.body;
    const std::string link = created.json["link"];
    // The link is built from the address and port this test service listens on, then /invite/ and
    // the code; the code is whatever follows that prefix.
    const std::string prefix = "http://127.0.0.1:" + std::to_string(port()) + "/invite/";
    ASSERT_TRUE(link.starts_with(prefix)) << link;
    const std::string code = link.substr(prefix.size());
    EXPECT_EQ(created.json["maxUses"], 1);
    EXPECT_EQ(get("/api/servers/" + server_id + "/invite-link", owner).json,
              (Json{{"link", Json{{"url", link}, {"maxUses", 1}}}}));

    // The full link is accepted as the code here; the next join passes the bare code.
    const auto joined = post("/api/join-link", Json{{"code", link}}, guest);
    ASSERT_EQ(joined.status, 200) << joined.body;
    EXPECT_EQ(joined.json["server"]["myRole"], "member");
    // Members may come back by the same link without spending a use.
    EXPECT_EQ(post("/api/join-link", Json{{"code", code}}, guest).status, 200);
    // With maxUses 1 the one use went to the guest, so a new user gets 410 with an error string,
    // and the used-up link is no longer reported.
    const auto late = post("/api/join-link", Json{{"code", code}}, register_user("late"));
    EXPECT_EQ(late.status, 410);
    EXPECT_TRUE(late.json["error"].is_string());
    EXPECT_EQ(get("/api/servers/" + server_id + "/invite-link", owner).json, Json::object());

    // A new link replaces the old one; unlimited by default.
    const auto renewed = post("/api/servers/" + server_id + "/invite-link", Json::object(), owner);
    EXPECT_EQ(renewed.json["maxUses"], 0);
    EXPECT_EQ(post("/api/join-link", Json{{"code", "zephro://invite/" + code}}, register_user("x"))
                  .status,
              404);
    EXPECT_EQ(post("/api/join-link", Json{{"code", "not a code!"}}, guest).status, 400);
    // A plain member may neither create nor read the link, and a negative maxUses is 400.
    EXPECT_EQ(post("/api/servers/" + server_id + "/invite-link", Json::object(), guest).status,
              403);
    EXPECT_EQ(get("/api/servers/" + server_id + "/invite-link", guest).status, 403);
    EXPECT_EQ(
        post("/api/servers/" + server_id + "/invite-link", Json{{"maxUses", -1}}, owner).status,
        400);

    const auto page = http_request(port(), "GET", "/invite/" + code);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("zephro://invite/" + code), std::string::npos);
}

}  // namespace
}  // namespace zephro::testing
