// The member list, custom roles with the colour they give, and each member's own look.
#include "support/service_fixture.h"

namespace zephro::testing {
namespace {

// Helpers over RankedServerFixture's server: create_role posts as the owner and throws on any
// non-200 so a failed setup stops the test at once, assign and appearance send per-member requests
// as a chosen actor, and member_entry reads the members list as member.
class MembersRoles : public RankedServerFixture {
protected:
    std::string roles_path() const { return "/api/servers/" + server_id + "/roles"; }

    std::string create_role(const std::string& name, const std::string& color) {
        const auto reply = post(roles_path(), Json{{"name", name}, {"color", color}}, owner);
        if (reply.status != 200) throw std::runtime_error("role not created: " + reply.body);
        // Returns the new role's id from the role object in the reply.
        return reply.json["role"]["id"];
    }

    HttpResult assign(const TestUser& target, const std::vector<std::string>& role_ids,
                      const TestUser& actor) {
        // role_ids replaces the member's whole role set; an empty vector clears it, as the first
        // colour case relies on.
        return post("/api/servers/" + server_id + "/members/" + target.id + "/roles",
                    Json{{"role_ids", role_ids}}, actor);
    }

    HttpResult appearance(const TestUser& target, const Json& changes, const TestUser& actor) {
        return post("/api/servers/" + server_id + "/members/" + target.id + "/appearance", changes,
                    actor);
    }

    // The list is fetched as member, so this works only while member belongs to the server; a user
    // who is not listed yields a null Json.
    Json member_entry(const TestUser& user) {
        const auto reply = get("/api/servers/" + server_id + "/members", member);
        for (const auto& entry : reply.json["members"]) {
            if (entry["id"] == user.id) return entry;
        }
        return nullptr;
    }
};

TEST_F(MembersRoles, TheListCarriesEveryFieldTheClientReads) {
    auto online = gateway(member);
    // Activity and custom status are set through gateway frames, not over HTTP.
    online->send(Json{{"type", "SetActivity"}, {"activity", "Factorio"}});
    online->send(Json{{"type", "SetCustomStatus"}, {"custom_status", "строю"}});
    const std::string role = create_role("Ветеран", "#AA3300");
    ASSERT_EQ(assign(member, {role}, owner).status, 200);
    ASSERT_EQ(appearance(member, Json{{"nick", "Мемб"}, {"color", "#00ff00"}}, member).status, 200);
    // Presence is written by the gateway as it goes; wait for the last change to land.
    auto watcher = gateway(owner);
    // Presence is polled from the list up to 100 times, each round waiting for a UserStatusChanged
    // with a 50 ms limit, and stops as soon as the custom status shows.
    for (int i = 0; i < 100 && member_entry(member)["customStatus"] != "строю"; ++i) {
        watcher->receive_type("UserStatusChanged", 50ms);
    }

    // An outsider may not read the member list.
    const auto reply = get("/api/servers/" + server_id + "/members", outsider);
    EXPECT_EQ(reply.status, 403);
    const Json entry = member_entry(member);
    // The whole entry is compared, so any added or renamed field fails here: nickname is the
    // account name, serverNick and nickColor come from the appearance call, roleColor and roles
    // from the assigned role.
    EXPECT_EQ(entry,
              (Json{{"id", member.id},
                    {"nickname", "member"},
                    {"serverNick", "Мемб"},
                    {"nickColor", "#00ff00"},
                    {"roleColor", "#AA3300"},
                    {"roles",
                     Json::array({Json{{"id", role}, {"name", "Ветеран"}, {"color", "#AA3300"}}})},
                    {"avatar", ""},
                    {"avatarFrame", ""},
                    {"role", "member"},
                    {"online", true},
                    {"status", "online"},
                    {"activity", "Factorio"},
                    {"customStatus", "строю"},
                    {"timeoutUntil", 0}}));
    EXPECT_EQ(member_entry(owner)["role"], "owner");
    EXPECT_EQ(member_entry(moderator)["role"], "moderator");
    EXPECT_EQ(member_entry(moderator)["online"], false);  // no gateway
    EXPECT_EQ(member_entry(moderator)["status"], "offline");

    // Someone who chose to look offline is listed offline, without an activity.
    online->send(Json{{"type", "SetStatus"}, {"status", "offline"}});
    for (int i = 0; i < 100 && member_entry(member)["status"] != "offline"; ++i) {
        watcher->receive_type("UserStatusChanged", 50ms);
    }
    // Choosing to look offline sets online to false and clears the activity even though the
    // gateway is still open.
    EXPECT_EQ(member_entry(member)["online"], false);
    EXPECT_EQ(member_entry(member)["activity"], "");
}

TEST_F(MembersRoles, RoleColourIsThatOfTheFirstColouredRoleInTheServersOrder) {
    const std::string plain = create_role("Без цвета", "");
    const std::string red = create_role("Красные", "#ff0000");
    const std::string green = create_role("Зелёные", "#00ff00");
    // Roles were created plain, red, green, which is the server's order. For example, held {green,
    // red} is listed {red, green} and takes red's #ff0000 because red comes first; {green, plain}
    // skips the colourless plain and takes green; {red, red, plain} collapses the duplicate to two
    // roles.
    const struct {
        std::vector<std::string> held;
        std::string color;
        std::vector<std::string> listed;  // in the server's order, whatever order they were given
    } cases[] = {
        {{}, "", {}},
        {{plain}, "", {plain}},
        {{green, red}, "#ff0000", {red, green}},
        {{green, plain}, "#00ff00", {plain, green}},
        {{red, red, plain}, "#ff0000", {plain, red}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(assign(member, c.held, owner).status, 200);
        const auto entry = member_entry(member);
        EXPECT_EQ(entry["roleColor"], c.color) << to_text(entry);
        std::vector<std::string> listed;
        for (const auto& role : entry["roles"]) listed.push_back(role["id"]);
        EXPECT_EQ(listed, c.listed);
    }
    // The colour follows the roles as they change, and a deleted role is gone from everyone.
    ASSERT_EQ(assign(member, {green, red}, owner).status, 200);
    // Clearing red's colour makes green the first coloured role, so roleColor drops to #00ff00;
    // deleting green then leaves no coloured role and only red in the member's list.
    ASSERT_EQ(patch(roles_path() + "/" + red, Json{{"color", ""}}, owner).status, 200);
    EXPECT_EQ(member_entry(member)["roleColor"], "#00ff00");
    ASSERT_EQ(del(roles_path() + "/" + green, owner).status, 200);
    EXPECT_EQ(member_entry(member)["roleColor"], "");
    EXPECT_EQ(member_entry(member)["roles"].size(), 1u);
    // The server's role list keeps creation order and shows red's cleared colour.
    const auto roles = get(roles_path(), member).json["roles"];
    ASSERT_EQ(roles.size(), 2u);
    EXPECT_EQ(roles[0], (Json{{"id", plain}, {"name", "Без цвета"}, {"color", ""}}));
    EXPECT_EQ(roles[1], (Json{{"id", red}, {"name", "Красные"}, {"color", ""}}));
}

TEST_F(MembersRoles, OnlyTheOwnerManagesRolesAndEveryChangeIsAnnounced) {
    auto member_socket = gateway(member);
    auto stranger = gateway(outsider);
    const std::string role = create_role("Гость", "#123456");
    const auto changed = member_socket->receive_type("RolesChanged");
    ASSERT_TRUE(changed);
    EXPECT_EQ((*changed)["server_id"], server_id);

    // A role on a server the outsider creates, used to check that role ids from another server are
    // refused.
    const std::string other_server_role = [&] {
        const Json other = create_server(outsider);
        return post("/api/servers/" + other["id"].get<std::string>() + "/roles",
                    Json{{"name", "Чужая"}}, outsider)
            .json["role"]["id"]
            .get<std::string>();
    }();
    const struct {
        std::string method, path;
        Json body;
        const TestUser* actor;
        int status;
    } cases[] = {
        {"POST", roles_path(), {{"name", "Модеры"}}, &moderator, 403},
        {"PATCH", roles_path() + "/" + role, {{"name", "Другое"}}, &moderator, 403},
        {"DELETE", roles_path() + "/" + role, nullptr, &member, 403},
        {"GET", roles_path(), nullptr, &outsider, 403},
        {"POST", roles_path(), {{"name", "   "}}, &owner, 400},
        {"POST", roles_path(), {{"name", std::string(33, 'x')}}, &owner, 400},
        {"POST", roles_path(), {{"name", "Цвет"}, {"color", "red"}}, &owner, 400},
        {"PATCH", roles_path() + "/" + role, {{"color", "#12345G"}}, &owner, 400},
        {"PATCH", roles_path() + "/" + other_server_role, {{"name", "x"}}, &owner, 404},
        {"DELETE", roles_path() + "/nope", nullptr, &owner, 404},
    };
    // A null body is sent as an empty string; http_request with the actor's token lets the table
    // use any method, including DELETE and GET.
    for (const auto& c : cases) {
        const auto body = c.body.is_null() ? "" : to_text(c.body);
        const auto reply = http_request(port(), c.method, c.path, body, {.token = c.actor->token});
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path << " " << reply.body;
    }
    EXPECT_EQ(assign(member, {role}, moderator).status, 403);
    EXPECT_EQ(assign(owner, {role}, owner).status, 403);  // not on oneself, the owner
    // A role of another server is 400 when assigned but 404 when patched through this server's
    // path.
    EXPECT_EQ(assign(member, {other_server_role}, owner).status, 400);
    // role_ids given as a single string instead of an array is 400.
    EXPECT_EQ(post("/api/servers/" + server_id + "/members/" + member.id + "/roles",
                   Json{{"role_ids", role}}, owner)
                  .status,
              400);
    // The outsider is not a member of this server, so assigning to them is 404.
    EXPECT_EQ(assign(outsider, {role}, owner).status, 404);

    // Names are trimmed before they are stored, as the next read shows.
    ASSERT_EQ(patch(roles_path() + "/" + role, Json{{"name", "  Гости  "}}, owner).status, 200);
    EXPECT_EQ(get(roles_path(), member).json["roles"][0]["name"], "Гости");
    EXPECT_TRUE(member_socket->receive_type("RolesChanged"));
    ASSERT_EQ(assign(moderator, {role}, owner).status, 200);
    EXPECT_TRUE(member_socket->receive_type("RolesChanged"));
    // The outsider may get RolesChanged for the server it created above, but never for this one.
    for (const auto& frame : stranger->drain(150ms)) {
        if (frame["type"] == "RolesChanged") {
            EXPECT_NE(frame["server_id"], server_id);
        }
    }
}

TEST_F(MembersRoles, AppearanceIsOnesOwnAndValidated) {
    auto watcher = gateway(owner);
    auto stranger = gateway(outsider);
    // Cases run in order, each on the state left by the one before, so a refused change must leave
    // nick and colour as they were. Colour is # with six hex digits in either case; 33 ASCII
    // characters are refused while the 31-character Cyrillic nick, far more than 33 bytes in
    // UTF-8, is accepted, so length counts characters. An empty body is 400, and empty strings
    // clear both fields.
    const struct {
        Json changes;
        int status;
        std::string nick_after, color_after;
    } cases[] = {
        {{{"color", "#12abEF"}}, 200, "", "#12abEF"},
        {{{"nick", "  Ник  "}}, 200, "Ник", "#12abEF"},
        {{{"color", "red"}}, 400, "Ник", "#12abEF"},
        {{{"color", "#12345"}}, 400, "Ник", "#12abEF"},
        {{{"nick", std::string(33, 'n')}}, 400, "Ник", "#12abEF"},
        {{{"nick", 5}}, 400, "Ник", "#12abEF"},
        {Json::object(), 400, "Ник", "#12abEF"},
        {{{"nick", "Ёжик в тумане и с очень длинным"}},
         200,
         "Ёжик в тумане и с очень длинным",
         "#12abEF"},
        {{{"nick", ""}, {"color", ""}}, 200, "", ""},
    };
    for (const auto& c : cases) {
        const auto reply = appearance(member, c.changes, member);
        EXPECT_EQ(reply.status, c.status) << to_text(c.changes) << reply.body;
        const auto entry = member_entry(member);
        EXPECT_EQ(entry["serverNick"], c.nick_after) << to_text(c.changes);
        EXPECT_EQ(entry["nickColor"], c.color_after) << to_text(c.changes);
    }
    // Appearance is only one's own: the owner cannot change member's, and an outsider has none to
    // set on a server they are not in.
    EXPECT_EQ(appearance(member, Json{{"nick", "чужой"}}, owner).status, 403);
    EXPECT_EQ(appearance(outsider, Json{{"nick", "я"}}, outsider).status, 403);

    // Co-members hear only what changed.
    const auto first = watcher->receive_type("MemberAppearanceChanged");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (Json{{"ev_id", (*first)["ev_id"]},
                            {"type", "MemberAppearanceChanged"},
                            {"user_id", member.id},
                            {"color", "#12abEF"},
                            {"server_id", server_id}}));
    // The second accepted change touched only the nick, so the event has no color key.
    const auto second = watcher->receive_type("MemberAppearanceChanged");
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)["nick"], "Ник");
    EXPECT_FALSE(second->contains("color"));
    for (const auto& frame : stranger->drain(150ms)) {
        EXPECT_NE(frame["type"], "MemberAppearanceChanged");
    }
}

}  // namespace
}  // namespace zephro::testing
