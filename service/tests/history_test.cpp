/*
 * Tests the room history endpoint, with a fixture that registers an owner, creates a server and
 * takes one of its text channels before each test. post_messages fills the room over a room socket
 * and waits on the owner's gateway until every message has been announced, so the history requests
 * that follow run only after all of them were sent out. page asks for that channel's history as
 * the owner, and texts and expected turn a reply and a range of indexes into lists of names that
 * can be compared. The tests cover paging backwards by cursor, clamped limits, refused cursors, an
 * empty room and reaction summaries.
 */
#include "support/service_fixture.h"

namespace zephro::testing {
namespace {

class History : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        owner = register_user("owner");
        server = create_server(owner);
        channel = text_channel(server);
    }

    // Posts count messages "m0".."m<count-1>" and waits until all are announced.
    void post_messages(int count) {
        auto watcher = gateway(owner);
        auto room = room_socket(owner, channel);
        for (int i = 0; i < count; ++i) {
            room->send(Json{{"type", "ChatMessage"}, {"text", "m" + std::to_string(i)}});
        }
        // Waiting for every announcement keeps the history requests from running before all the
        // posts have been sent out.
        for (int i = 0; i < count; ++i) ASSERT_TRUE(watcher->receive_type("ChatMessage"));
    }

    std::vector<std::string> texts(const Json& messages) {
        std::vector<std::string> out;
        for (const auto& m : messages) out.push_back(m["text"]);
        return out;
    }

    // Builds the names m<from> up to m<to-1>. expected(70, 120), for example, is the 50 newest of
    // 120 messages.
    std::vector<std::string> expected(int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i < to; ++i) out.push_back("m" + std::to_string(i));
        return out;
    }

    // query is appended after room_id, so it must begin with "&" or be empty.
    HttpResult page(const std::string& query) {
        return get("/api/messages?room_id=" + channel + query, owner);
    }

    TestUser owner;
    Json server;
    std::string channel;
};

TEST_F(History, PagesGoBackwardsFromTheNewestOldestFirst) {
    post_messages(120);
    // With no limit, the page holds the 50 newest messages, oldest first: m70 to m119.
    const auto first = page("");
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(texts(first.json["messages"]), expected(70, 120));
    EXPECT_EQ(first.json["has_more"], true);

    // A page's first message is its oldest, and its id is the cursor for the next, older page.
    const std::string oldest = first.json["messages"][0]["id"];
    const auto second = page("&limit=50&before=" + oldest);
    EXPECT_EQ(texts(second.json["messages"]), expected(20, 70));
    EXPECT_EQ(second.json["has_more"], true);

    const auto last =
        page("&limit=50&before=" + second.json["messages"][0]["id"].get<std::string>());
    // Only m0 to m19 remain, 20 of the 50 asked for, so has_more turns false.
    EXPECT_EQ(texts(last.json["messages"]), expected(0, 20));
    EXPECT_EQ(last.json["has_more"], false);

    const Json& message = first.json["messages"][0];
    EXPECT_EQ(message["user_id"], owner.id);
    EXPECT_EQ(message["name"], "owner");
    EXPECT_EQ(message["reply_to"], "");
    EXPECT_EQ(message["reactions"], Json::object());
    EXPECT_TRUE(message["timestamp"].is_number_integer());
}

TEST_F(History, LimitsAreClampedAndBadCursorsRefused) {
    post_messages(120);
    // A limit of 0 falls back to 50, and 500 is clamped to 100.
    EXPECT_EQ(page("&limit=0").json["messages"].size(), 50u);
    EXPECT_EQ(page("&limit=7").json["messages"].size(), 7u);
    EXPECT_EQ(page("&limit=500").json["messages"].size(), 100u);
    for (const char* bad : {"&limit=-1", "&limit=abc", "&before=unknown"}) {
        EXPECT_EQ(page(bad).status, 400) << bad;
    }
    // Without a room_id the request is refused.
    EXPECT_EQ(get("/api/messages", owner).status, 400);

    // A cursor from another room is not a cursor here.
    const auto other = create_server(owner, "other");
    // The cursor is a real message id, but from the first room. It is used against a channel of a
    // second server.
    const auto elsewhere = get("/api/messages?room_id=" + text_channel(other) + "&before=" +
                                   page("").json["messages"][0]["id"].get<std::string>(),
                               owner);
    EXPECT_EQ(elsewhere.status, 400);
}

TEST_F(History, AnEmptyRoomHasNoMore) {
    const auto empty = page("");
    EXPECT_EQ(empty.json["messages"], Json::array());
    EXPECT_EQ(empty.json["has_more"], false);
}

// 30 reactors react in order, so the 25 latest are reactors 5 to 29. That puts reactors[5] first
// in users and r29 last.
TEST_F(History, ReactionsListTheLatest25ReactorsAndMeForTheReader) {
    post_messages(1);
    const std::string message = page("").json["messages"][0]["id"];
    std::vector<TestUser> reactors;
    for (int i = 0; i < 30; ++i) {
        reactors.push_back(register_user("r" + std::to_string(i)));
        join_server(server, owner, reactors.back());
        ASSERT_EQ(
            post("/api/messages/" + message + "/reactions", Json{{"emoji", "👍"}}, reactors.back())
                .status,
            200);
    }
    post("/api/messages/" + message + "/reactions", Json{{"emoji", "🔥"}}, owner);
    // Reacting twice changes nothing.
    post("/api/messages/" + message + "/reactions", Json{{"emoji", "👍"}}, reactors[0]);

    // Read as reactors[0], so "me" is true for the thumbs emoji they used and false for the fire
    // emoji only the owner used. Read as the owner, that fire flag turns true.
    const auto for_first = get("/api/messages?room_id=" + channel, reactors[0]).json;
    const Json reactions = for_first["messages"][0]["reactions"];
    ASSERT_EQ(reactions.size(), 2u);
    EXPECT_EQ(reactions.begin().key(), "👍");  // in the order emojis were first used
    const Json thumbs = reactions["👍"];
    EXPECT_EQ(thumbs["emoji"], "👍");
    // The count stays 30 after reactors[0] reacted a second time.
    EXPECT_EQ(thumbs["count"], 30);
    EXPECT_EQ(thumbs["me"], true);
    ASSERT_EQ(thumbs["users"].size(), 25u);
    EXPECT_EQ(thumbs["users"][0]["id"], reactors[5].id);
    EXPECT_EQ(thumbs["users"][24]["name"], "r29");
    EXPECT_EQ(reactions["🔥"]["me"], false);
    EXPECT_EQ(page("").json["messages"][0]["reactions"]["🔥"]["me"], true);
}

}  // namespace
}  // namespace zephro::testing
