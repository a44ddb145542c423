/*
 * Tests the REST endpoints for servers and channels, each test on its own fresh service with its
 * own users. A new server's default contents are checked first. Then come owner-only editing and
 * deletion, which push ServersChanged to members' gateways, and leaving a server. Last is channel
 * management by moderators, including rejected role and slowmode values. Ranks are set straight in
 * the database with set_rank rather than through the API.
 */
#include "support/service_fixture.h"

namespace zephro::testing {
namespace {

class ServersAndChannels : public ServiceFixture {};

// Creation trims the name, creates a text channel and then a voice channel, gives both the member
// role for writing and speaking, and sets slowmode to 0.
TEST_F(ServersAndChannels, ANewServerHasATextAndAVoiceChannelAndItsOwner) {
    const auto owner = register_user("owner");
    EXPECT_TRUE(get("/api/servers", owner).json["servers"].empty());
    const Json server = create_server(owner, "  Гильдия  ");
    EXPECT_EQ(server["name"], "Гильдия");
    EXPECT_EQ(server["ownerId"], owner.id);
    EXPECT_EQ(server["myRole"], "owner");
    ASSERT_EQ(server["channels"].size(), 2u);
    EXPECT_EQ(server["channels"][0]["type"], "text");
    EXPECT_EQ(server["channels"][1]["type"], "voice");
    for (const auto& channel : server["channels"]) {
        EXPECT_EQ(channel["write_role"], "member");
        EXPECT_EQ(channel["speak_role"], "member");
        EXPECT_EQ(channel["slowmode"], 0);
    }
    // The listing must equal the creation reply exactly, so both carry the same fields, myRole
    // included.
    EXPECT_EQ(get("/api/servers", owner).json["servers"], Json::array({server}));

    const auto member = register_user("member");
    join_server(server, owner, member);
    const auto listed = get("/api/servers", member).json["servers"];
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["myRole"], "member");

    // A channels array in the request replaces the defaults, so this server has only its one voice
    // channel.
    const auto custom =
        post("/api/servers",
             Json{{"name", "Custom"},
                  {"icon", "🎮"},
                  {"channels", Json::array({Json{{"name", "a"}, {"type", "voice"}}})}},
             owner);
    ASSERT_EQ(custom.status, 200) << custom.body;
    EXPECT_EQ(custom.json["server"]["icon"], "🎮");
    ASSERT_EQ(custom.json["server"]["channels"].size(), 1u);
    EXPECT_EQ(custom.json["server"]["channels"][0]["type"], "voice");
    // A name of only whitespace is empty once trimmed, as at creation above, so it is refused.
    EXPECT_EQ(post("/api/servers", Json{{"name", " "}}, owner).status, 400);
}

TEST_F(ServersAndChannels, OnlyTheOwnerEditsOrDeletesAndMembersHear) {
    const auto owner = register_user("owner");
    const auto member = register_user("member");
    const Json server = create_server(owner);
    const std::string id = server["id"];
    join_server(server, owner, member);
    // The gateway is opened before any change, so it is already connected when the ServersChanged
    // events go out.
    auto member_socket = gateway(member);

    EXPECT_EQ(patch("/api/servers/" + id, Json{{"name", "x"}}, member).status, 403);
    const auto renamed =
        patch("/api/servers/" + id, Json{{"name", "Новое"}, {"icon", "https://i/x.png"}}, owner);
    ASSERT_EQ(renamed.status, 200) << renamed.body;
    // The banner was not sent in the patch and comes back as an empty string.
    EXPECT_EQ(renamed.json["server"]["banner"], "");
    const auto changed = member_socket->receive_type("ServersChanged");
    ASSERT_TRUE(changed);
    EXPECT_EQ((*changed)["server_id"], id);
    EXPECT_EQ(get("/api/servers", member).json["servers"][0]["name"], "Новое");

    EXPECT_EQ(del("/api/servers/" + id, member).status, 403);
    ASSERT_EQ(del("/api/servers/" + id, owner).status, 200);
    ASSERT_TRUE(member_socket->receive_type("ServersChanged"));
    EXPECT_TRUE(get("/api/servers", member).json["servers"].empty());
    // The server's text channel goes with the server, so its history is 404 even for the former
    // owner.
    EXPECT_EQ(get("/api/messages?room_id=" + text_channel(server), owner).status, 404);
    // A second delete finds nothing, so it gives 404 rather than 200.
    EXPECT_EQ(del("/api/servers/" + id, owner).status, 404);
}

TEST_F(ServersAndChannels, MembersLeaveButTheOwnerCannot) {
    const auto owner = register_user("owner");
    const auto member = register_user("member");
    const Json server = create_server(owner);
    const std::string id = server["id"];
    join_server(server, owner, member);
    // The owner's refusal is a 400 that carries a string error. A member's second leave is 403,
    // because by then they are no longer a member.
    const auto refused = post("/api/servers/" + id + "/leave", Json::object(), owner);
    EXPECT_EQ(refused.status, 400);
    EXPECT_TRUE(refused.json["error"].is_string());
    EXPECT_EQ(post("/api/servers/" + id + "/leave", Json::object(), member).status, 200);
    EXPECT_TRUE(get("/api/servers", member).json["servers"].empty());
    EXPECT_EQ(post("/api/servers/" + id + "/leave", Json::object(), member).status, 403);
}

TEST_F(ServersAndChannels, ModeratorsManageChannels) {
    const auto owner = register_user("owner");
    const auto moderator = register_user("moderator");
    const auto member = register_user("member");
    const Json server = create_server(owner);
    const std::string id = server["id"];
    join_server(server, owner, moderator);
    join_server(server, owner, member);
    // The moderator rank is written straight into the members table, since this test does not
    // exercise promotion through the API.
    set_rank(server, moderator, "moderator");

    EXPECT_EQ(
        post("/api/servers/" + id + "/channels", Json{{"name", "x"}, {"type", "text"}}, member)
            .status,
        403);
    const auto added = post("/api/servers/" + id + "/channels",
                            Json{{"name", "новости"}, {"type", "text"}}, moderator);
    ASSERT_EQ(added.status, 200) << added.body;
    const std::string channel = added.json["channel"]["id"];
    // A new channel is appended after the two default channels.
    EXPECT_EQ(get("/api/servers", owner).json["servers"][0]["channels"].back()["id"], channel);
    // Only "text" and "voice" are accepted as types, so "video" is refused even from the owner.
    EXPECT_EQ(
        post("/api/servers/" + id + "/channels", Json{{"name", "x"}, {"type", "video"}}, owner)
            .status,
        400);

    // The permission change sends an empty name, which leaves the name alone.
    auto updated =
        patch("/api/channels/" + channel,
              Json{{"name", ""}, {"write_role", "moderator"}, {"speak_role", "owner"}}, moderator);
    ASSERT_EQ(updated.status, 200) << updated.body;
    // The full object is compared, so this also checks that no unexpected fields are returned.
    EXPECT_EQ(updated.json["channel"], (Json{{"id", channel},
                                             {"name", "новости"},
                                             {"type", "text"},
                                             {"write_role", "moderator"},
                                             {"speak_role", "owner"},
                                             {"slowmode", 0}}));
    // A patch with only slowmode keeps the write_role set by the previous patch, so fields left
    // out are left alone.
    updated = patch("/api/channels/" + channel, Json{{"slowmode", 3600}}, owner);
    EXPECT_EQ(updated.json["channel"]["slowmode"], 3600);
    EXPECT_EQ(updated.json["channel"]["write_role"], "moderator");
    // The name is trimmed on update as it is on creation.
    updated = patch("/api/channels/" + channel, Json{{"name", " Foo Bar "}}, owner);
    EXPECT_EQ(updated.json["channel"]["name"], "Foo Bar");

    // The rejected bodies are an unknown role name, a negative slowmode, a slowmode past the
    // accepted range (3600 passes, 100000 does not) and a slowmode sent as a string instead of a
    // number.
    const struct {
        Json body;
    } invalid[] = {{{{"write_role", "admin"}}},
                   {{{"slowmode", -1}}},
                   {{{"slowmode", 100000}}},
                   {{{"slowmode", "5"}}}};
    for (const auto& c : invalid) {
        EXPECT_EQ(patch("/api/channels/" + channel, c.body, owner).status, 400) << to_text(c.body);
    }
    EXPECT_EQ(patch("/api/channels/" + channel, Json{{"name", "x"}}, member).status, 403);

    EXPECT_EQ(del("/api/channels/" + channel, member).status, 403);
    EXPECT_EQ(del("/api/channels/" + channel, moderator).status, 200);
    // After the delete the channel is gone, so deleting it again gives 404.
    EXPECT_EQ(del("/api/channels/" + channel, moderator).status, 404);
    // Only the two default channels are left, which shows the delete removed just the added one.
    EXPECT_EQ(get("/api/servers", owner).json["servers"][0]["channels"].size(), 2u);
}

}  // namespace
}  // namespace zephro::testing
