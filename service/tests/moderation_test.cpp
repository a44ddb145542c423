// Ranks and moderation: who may act on whom, what kicks, bans and time-outs do to the target's
// sockets and to rejoining, and the server's log.
#include "support/service_fixture.h"

namespace zephro::testing {
namespace {

class Moderation : public ServiceFixture {
protected:
    // Owner creates the server; four users join and two of them are raised to moderator, while
    // outsider never joins, so the member list starts with five entries.
    void SetUp() override {
        ServiceFixture::SetUp();
        owner = register_user("owner");
        moderator = register_user("moderator");
        other_moderator = register_user("other_moderator");
        member = register_user("member");
        other_member = register_user("other_member");
        outsider = register_user("outsider");
        server = create_server(owner, "Клуб");
        server_id = server["id"];
        for (const auto* user : {&moderator, &other_moderator, &member, &other_member}) {
            join_server(server, owner, *user);
        }
        set_rank(server, moderator, "moderator");
        set_rank(server, other_moderator, "moderator");
    }

    std::string member_path(const TestUser& target, const std::string& action) const {
        return "/api/servers/" + server_id + "/members/" + target.id + "/" + action;
    }

    // Every action is a POST to the target's member path; the default body is an empty object.
    HttpResult act(const TestUser& actor, const std::string& action, const TestUser& target,
                   const Json& body = Json::object()) {
        return post(member_path(target, action), body, actor);
    }

    // Reads the list as the owner, who stays a member through every test here; a user who is not
    // listed yields a null Json.
    Json member_entry(const TestUser& user) {
        const auto reply = get("/api/servers/" + server_id + "/members", owner);
        for (const auto& entry : reply.json["members"]) {
            if (entry["id"] == user.id) return entry;
        }
        return nullptr;
    }

    // Creates a fresh link as the owner on each call, replacing the previous one, then joins with
    // the full link, so a refusal comes from the user's standing, such as a ban, not from a spent
    // link.
    HttpResult rejoin(const TestUser& user) {
        const auto link = post("/api/servers/" + server_id + "/invite-link", Json::object(), owner);
        return post("/api/join-link", Json{{"code", link.json["link"]}}, user);
    }

    TestUser owner, moderator, other_moderator, member, other_member, outsider;
    Json server;
    std::string server_id;
};

TEST_F(Moderation, RankRulesHoldForEveryAction) {
    const Json timeout{{"minutes", 10}};
    const struct {
        const TestUser* actor;
        std::string action;
        const TestUser* target;
        Json body;
        int status;
        // A fragment that the reply's error text must contain; matching by find keeps each check
        // independent of the rest of the wording.
        std::string error;
    } refusals[] = {
        // Members moderate nobody.
        {&member, "kick", &other_member, {}, 403, "Это могут только модераторы и владелец сервера"},
        {&member, "timeout", &other_member, timeout, 403, "Это могут только модераторы"},
        {&member, "ban", &moderator, {}, 403, "Это могут только модераторы"},
        // Nobody acts on themself or on the owner.
        {&moderator, "kick", &moderator, {}, 403, "Нельзя применить это к себе"},
        {&owner, "ban", &owner, {}, 403, "Нельзя применить это к себе"},
        {&moderator, "timeout", &owner, timeout, 403, "Нельзя применить это к владельцу сервера"},
        {&moderator, "kick", &owner, {}, 403, "Нельзя применить это к владельцу сервера"},
        // A moderator never acts on another moderator.
        {&moderator, "kick", &other_moderator, {}, 403, "Модератор не может"},
        {&moderator, "ban", &other_moderator, {}, 403, "Модератор не может"},
        {&moderator, "timeout", &other_moderator, timeout, 403, "Модератор не может"},
        {&moderator, "untimeout", &other_moderator, {}, 403, "Модератор не может"},
        // Ranks change only by the owner, between moderator and member, never the owner's own.
        {&moderator, "role", &member, {{"role", "moderator"}}, 403, "только владелец"},
        {&owner, "role", &owner, {{"role", "member"}}, 403, "Нельзя применить это к себе"},
        {&owner, "role", &member, {{"role", "owner"}}, 400, "«moderator» или «member»"},
        // Outsiders and targets outside the server.
        {&outsider, "kick", &member, {}, 403, "Вы не участник этого сервера"},
        {&owner, "kick", &outsider, {}, 404, "Участник не найден"},
        // Bad durations.
        {&owner, "timeout", &member, {{"minutes", 0}}, 400, "«minutes»"},
        {&owner, "timeout", &member, {{"minutes", 40321}}, 400, "«minutes»"},
        {&owner, "timeout", &member, {}, 400, "minutes"},
        {&owner, "ban", &member, {{"hours", -1}}, 400, "«hours»"},
        {&owner, "ban", &member, {{"hours", "day"}}, 400, "hours"},
    };
    // Bodies written {} in the table are null Json and are sent as an empty object.
    for (const auto& c : refusals) {
        const auto reply =
            act(*c.actor, c.action, *c.target, c.body.is_null() ? Json::object() : c.body);
        EXPECT_EQ(reply.status, c.status)
            << c.actor->nickname << " " << c.action << " " << c.target->nickname;
        // A reply with no error key gives an empty string, which fails the check unless the
        // expected fragment is empty.
        EXPECT_NE(reply.json.value("error", "").find(c.error), std::string::npos) << reply.body;
    }
    // Nothing happened to anyone.
    EXPECT_EQ(get("/api/servers/" + server_id + "/members", owner).json["members"].size(), 5u);
    EXPECT_TRUE(get("/api/servers/" + server_id + "/log", owner).json["log"].empty());

    // What is allowed: the owner on moderators, moderators on members.
    EXPECT_EQ(act(moderator, "timeout", member, timeout).status, 200);
    EXPECT_EQ(act(moderator, "untimeout", member).status, 200);
    EXPECT_EQ(act(owner, "timeout", moderator, timeout).status, 200);
    EXPECT_EQ(act(owner, "role", other_moderator, {{"role", "member"}}).status, 200);
    EXPECT_EQ(member_entry(other_moderator)["role"], "member");
    // Now a member, the former moderator is fair game for a moderator.
    EXPECT_EQ(act(other_moderator, "kick", member).status, 403);
    EXPECT_EQ(act(moderator, "kick", other_moderator).status, 200);
    EXPECT_EQ(act(owner, "role", member, {{"role", "moderator"}}).status, 200);
    EXPECT_EQ(act(member, "ban", other_member).status, 200);  // a moderator now
}

// Each notice goes to its target's gateway, and co-members get ServersChanged to refresh.
TEST_F(Moderation, NoticesReachTheTargetAndRefreshesTheOthers) {
    auto target_gateway = gateway(member);
    auto co_member = gateway(other_member);
    auto stranger = gateway(outsider);

    ASSERT_EQ(act(moderator, "timeout", member, {{"minutes", 10}}).status, 200);
    const auto timed_out = target_gateway->receive_type("ServerTimedOut");
    ASSERT_TRUE(timed_out);
    EXPECT_EQ((*timed_out)["server_name"], "Клуб");
    // The end time in the notice must equal timeoutUntil in the member list.
    const std::int64_t until = (*timed_out)["until"];
    EXPECT_EQ(member_entry(member)["timeoutUntil"], until);
    const auto refresh = co_member->receive_type("ServersChanged");
    ASSERT_TRUE(refresh);
    EXPECT_EQ((*refresh)["server_id"], server_id);

    ASSERT_EQ(act(owner, "ban", member, {{"hours", 24}}).status, 200);
    const auto banned = target_gateway->receive_type("ServerBanned");
    ASSERT_TRUE(banned);
    EXPECT_EQ((*banned)["server_name"], "Клуб");
    // A 24-hour ban ends after the end of the 10-minute time-out.
    EXPECT_GT((*banned)["expires_at"].get<std::int64_t>(), until);
    EXPECT_TRUE(co_member->receive_type("ServersChanged"));

    ASSERT_EQ(act(owner, "kick", other_member).status, 200);
    const auto kicked = co_member->receive_type("ServerKicked");
    ASSERT_TRUE(kicked);
    EXPECT_EQ((*kicked)["server_name"], "Клуб");

    // Notices go to their target only; strangers hear nothing of the server.
    for (const auto& frame : target_gateway->drain(150ms)) {
        EXPECT_NE(frame["type"], "ServerKicked") << to_text(frame);
    }
    for (const auto& frame : stranger->drain(100ms)) {
        EXPECT_TRUE(frame["type"] != "ServersChanged" && frame["type"] != "ServerKicked" &&
                    frame["type"] != "ServerBanned" && frame["type"] != "ServerTimedOut")
            << to_text(frame);
    }
    // After the ban the member is in no server and may no longer read this one's member list.
    EXPECT_EQ(get("/api/servers", member).json["servers"].size(), 0u);
    EXPECT_EQ(get("/api/servers/" + server_id + "/members", member).status, 403);
}

TEST_F(Moderation, KickTakesTheMemberOutOfEveryRoomAndRefusesItsFrames) {
    const std::string voice = voice_channel(server);
    const std::string text = text_channel(server);
    auto watcher = gateway(owner);
    auto staying = room_socket(other_member, voice);
    auto leaving_voice = room_socket(member, voice);
    // The join is awaited so the kick happens with member already in voice and UserLeft refers to
    // it.
    ASSERT_TRUE(staying->receive_type("UserJoined"));
    auto leaving_text = room_socket(member, text);

    ASSERT_EQ(act(moderator, "kick", member).status, 200);
    const auto left = staying->receive_type("UserLeft");
    ASSERT_TRUE(left);
    EXPECT_EQ((*left)["user_id"], member.id);
    // Co-members see the member leave voice (after the joins of the two).
    std::optional<Json> voice_state;
    // Skips VoiceStateUpdate frames with a non-empty room_id, which are joins, until one with an
    // empty room_id, which is the leave; the loop ends with nullopt if none arrives.
    while ((voice_state = watcher->receive_type("VoiceStateUpdate")) &&
           (*voice_state)["room_id"] != "") {
    }
    ASSERT_TRUE(voice_state);
    EXPECT_EQ((*voice_state)["user_id"], member.id);

    // The kicked member's sockets stay open but every frame is refused: the Offer errors because
    // the socket is in no room, chat gets ChatDenied and rejoining voice gets VoiceDenied.
    leaving_voice->send(Json{{"type", "Offer"}, {"target", other_member.id}, {"sdp", "v=0"}});
    EXPECT_EQ((*leaving_voice->receive_type("Error"))["message"], "Сначала войдите в комнату");
    leaving_text->send(Json{{"type", "ChatMessage"}, {"text", "я ещё тут?"}});
    EXPECT_TRUE(leaving_text->receive_type("ChatDenied"));
    leaving_voice->send(Json{{"type", "JoinRoom"}, {"room_id", voice}});
    EXPECT_TRUE(leaving_voice->receive_type("VoiceDenied"));
    // Neither the Offer nor a rejoin reaches the user still in voice.
    for (const auto& frame : staying->drain(150ms)) {
        EXPECT_TRUE(frame["type"] != "Offer" && frame["type"] != "UserJoined") << to_text(frame);
    }
    // The refused chat message was not stored.
    EXPECT_EQ(get("/api/messages?room_id=" + text, owner).json["messages"].size(), 0u);
}

TEST_F(Moderation, ATimedOutMemberReadsButNeitherChatsNorTalksUntilItEnds) {
    const std::string voice = voice_channel(server);
    const std::string text = text_channel(server);
    auto staying = room_socket(other_member, voice);
    auto in_voice = room_socket(member, voice);
    ASSERT_TRUE(staying->receive_type("UserJoined"));
    auto own_gateway = gateway(member);
    auto chat = room_socket(member, text);
    chat->send(Json{{"type", "ChatMessage"}, {"text", "до тайм-аута"}});
    // The id is read from the member's own gateway so the message can be edited after the
    // time-out.
    const std::string message = (*own_gateway->receive_type("ChatMessage"))["id"];

    ASSERT_EQ(act(moderator, "timeout", member, {{"minutes", 60}}).status, 200);
    // A time-out also drops the member from voice.
    EXPECT_EQ((*staying->receive_type("UserLeft"))["user_id"], member.id);

    // The notice starts with a fixed phrase, gives the end in UTC and the minutes left, which is
    // 60 right after a 60-minute time-out.
    const auto expect_notice = [](const std::optional<Json>& frame) {
        ASSERT_TRUE(frame);
        const std::string text = (*frame)["message"];
        EXPECT_TRUE(text.starts_with("Вы в тайм-ауте на этом сервере до ")) << text;
        EXPECT_NE(text.find(" UTC (ещё 60 мин.)"), std::string::npos) << text;
    };
    chat->send(Json{{"type", "ChatMessage"}, {"text", "в тайм-ауте"}});
    expect_notice(chat->receive_type("ChatDenied"));
    chat->send(Json{{"type", "EditMessage"}, {"message_id", message}, {"new_text", "правка"}});
    expect_notice(chat->receive_type("ChatDenied"));
    in_voice->send(Json{{"type", "JoinRoom"}, {"room_id", voice}});
    expect_notice(in_voice->receive_type("VoiceDenied"));
    // Reacting is refused during a time-out as well.
    EXPECT_EQ(post("/api/messages/" + message + "/reactions", Json{{"emoji", "👍"}}, member).status,
              403);
    EXPECT_EQ(get("/api/messages?room_id=" + text, member).status, 200);  // reading goes on
    EXPECT_GT(member_entry(member)["timeoutUntil"].get<std::int64_t>(), 0);

    // A time-out that ran out refuses nothing.
    run_sql("UPDATE members SET timeout_until = 1 WHERE user_id = '" + member.id + "'");
    EXPECT_EQ(member_entry(member)["timeoutUntil"], 0);
    in_voice->send(Json{{"type", "JoinRoom"}, {"room_id", voice}});
    // Joining voice now answers RoomUsers instead of VoiceDenied.
    EXPECT_TRUE(in_voice->receive_type("RoomUsers"));
    chat->send(Json{{"type", "EditMessage"}, {"message_id", message}, {"new_text", "правка"}});
    for (const auto& frame : chat->drain(150ms)) EXPECT_NE(frame["type"], "ChatDenied");
}

TEST_F(Moderation, ABanKeepsTheUserOutUntilItEndsOrIsLifted) {
    // Befriending first makes the later 403 on the invitation come from the ban, not from the
    // friendship rule.
    befriend(owner, member);
    ASSERT_EQ(act(moderator, "ban", member, {{"hours", 24}}).status, 200);
    const auto refused = rejoin(member);
    EXPECT_EQ(refused.status, 403);
    EXPECT_TRUE(
        refused.json["error"].get<std::string>().starts_with("Вы забанены на этом сервере до "))
        << refused.body;
    const auto invite =
        post("/api/servers/invite", Json{{"to_id", member.id}, {"server", server}}, owner);
    EXPECT_EQ(invite.status, 403);
    EXPECT_EQ(invite.json["error"], "Пользователь забанен на этом сервере");

    // Moderators may read the ban list; a ban given without a reason lists an empty one.
    const auto bans = get("/api/servers/" + server_id + "/bans", moderator).json["bans"];
    ASSERT_EQ(bans.size(), 1u);
    EXPECT_EQ(bans[0]["user_id"], member.id);
    EXPECT_EQ(bans[0]["nickname"], "member");
    EXPECT_EQ(bans[0]["reason"], "");
    EXPECT_GT(bans[0]["expires_at"].get<std::int64_t>(), 0);
    EXPECT_EQ(get("/api/servers/" + server_id + "/bans", other_member).status, 403);

    // Once the ban has run out the user may come back, and it is no longer listed.
    run_sql("UPDATE bans SET expires_at = 1");
    EXPECT_TRUE(get("/api/servers/" + server_id + "/bans", owner).json["bans"].empty());
    EXPECT_EQ(rejoin(member).status, 200);

    // An invitation sent before a ban dies with it; a ban for ever holds until lifted.
    befriend(owner, other_member);
    // other_member is kicked, invited, then rejoins by link, so the invitation is still pending
    // when the ban lands.
    ASSERT_EQ(act(owner, "kick", other_member).status, 200);
    ASSERT_EQ(
        post("/api/servers/invite", Json{{"to_id", other_member.id}, {"server", server}}, owner)
            .status,
        200);
    const std::string invitation =
        get("/api/server-invites", other_member).json["invites"][0]["id"];
    ASSERT_EQ(rejoin(other_member).status, 200);
    // hours 0 is a ban for ever, as the error on the next rejoin shows.
    ASSERT_EQ(act(owner, "ban", other_member, {{"hours", 0}}).status, 200);
    EXPECT_EQ(
        post("/api/server-invites/" + invitation + "/accept", Json::object(), other_member).status,
        404);
    EXPECT_EQ(rejoin(other_member).json["error"], "Вы забанены на этом сервере навсегда");
    EXPECT_EQ(act(moderator, "unban", other_member).status, 200);
    // A second unban finds no ban and is 404.
    EXPECT_EQ(act(moderator, "unban", other_member).status, 404);
    EXPECT_EQ(rejoin(other_member).status, 200);

    // A ban on a moderator is the owner's to lift.
    ASSERT_EQ(act(owner, "ban", other_moderator).status, 200);
    // The moderator's ban body is empty, yet the ban succeeds; lifting it is refused to a
    // moderator and allowed to the owner.
    EXPECT_EQ(act(moderator, "unban", other_moderator).status, 403);
    EXPECT_EQ(act(owner, "unban", other_moderator).status, 200);
}

TEST_F(Moderation, TheLogListsManagementActionsNewestFirst) {
    const std::string text = text_channel(server);
    ASSERT_EQ(patch("/api/servers/" + server_id, Json{{"name", "Клуб 2"}}, owner).status, 200);
    const auto created = post("/api/servers/" + server_id + "/channels",
                              Json{{"name", "новости"}, {"type", "text"}}, moderator);
    const std::string channel = created.json["channel"]["id"];
    ASSERT_EQ(patch("/api/channels/" + channel, Json{{"name", "анонсы"}}, moderator).status, 200);
    // A name of "" leaves the name unchanged, so only write_role changes and nothing is logged for
    // it.
    ASSERT_EQ(patch("/api/channels/" + text, Json{{"name", ""}, {"write_role", "moderator"}}, owner)
                  .status,
              200);  // a permission change is not a rename
    ASSERT_EQ(del("/api/channels/" + channel, moderator).status, 200);
    ASSERT_EQ(act(owner, "role", member, {{"role", "moderator"}}).status, 200);
    // The moderator takes a server nick, so entries written after this show Модер while earlier
    // ones keep moderator; the appearance change itself is not logged.
    ASSERT_EQ(post("/api/servers/" + server_id + "/members/" + moderator.id + "/appearance",
                   Json{{"nick", "Модер"}}, moderator)
                  .status,
              200);
    ASSERT_EQ(act(moderator, "timeout", other_member, {{"minutes", 10}}).status, 200);
    ASSERT_EQ(act(moderator, "untimeout", other_member).status, 200);
    ASSERT_EQ(act(moderator, "kick", other_member).status, 200);
    ASSERT_EQ(act(owner, "ban", other_moderator, {{"hours", 24}}).status, 200);
    ASSERT_EQ(act(owner, "unban", other_moderator).status, 200);

    const auto log = get("/api/servers/" + server_id + "/log", moderator);
    ASSERT_EQ(log.status, 200);
    const struct {
        std::string actor, action, target, detail;
    } expected[] = {
        {"owner", "unban", "other_moderator", ""},
        {"owner", "ban", "other_moderator", "на 24 ч."},
        {"Модер", "kick", "other_member", ""},
        {"Модер", "untimeout", "other_member", ""},
        {"Модер", "timeout", "other_member", "на 10 мин."},
        {"owner", "role", "member", "→ модератор"},
        {"moderator", "channel_delete", "анонсы", ""},
        {"moderator", "channel_rename", "новости", "→ анонсы"},
        {"moderator", "channel_create", "новости", ""},
        {"owner", "server_rename", "Клуб", "→ Клуб 2"},
    };
    const auto& entries = log.json["log"];
    ASSERT_EQ(entries.size(), std::size(expected)) << log.body;
    // created_at must not increase down the list; starting from INT64_MAX lets the first entry
    // pass.
    std::int64_t previous = INT64_MAX;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& entry = entries[i];
        EXPECT_EQ(entry["actor_name"], expected[i].actor) << i;
        EXPECT_EQ(entry["action"], expected[i].action) << i;
        // value with a default makes an absent target_name or detail compare as empty.
        EXPECT_EQ(entry.value("target_name", ""), expected[i].target) << i;
        EXPECT_EQ(entry.value("detail", ""), expected[i].detail) << i;
        EXPECT_FALSE(entry["id"].get<std::string>().empty());
        EXPECT_LE(entry["created_at"].get<std::int64_t>(), previous);
        previous = entry["created_at"];
    }
    EXPECT_EQ(get("/api/servers/" + server_id + "/log", other_moderator).status, 403);  // gone
    EXPECT_EQ(get("/api/servers/" + server_id + "/log", outsider).status, 403);
}

}  // namespace
}  // namespace zephro::testing
