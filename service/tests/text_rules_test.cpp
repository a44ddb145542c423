// Rules applied to texts from outside: room ids, invite codes, case folding, decoding.
#include "common/text.h"
#include "domain/invite_codes.h"
#include "domain/rooms.h"
#include "http/query.h"
#include "http/router.h"

#include <gtest/gtest.h>

namespace zephro {
namespace {

// The swapped form dm_b7_a3 of a valid room is not a room. Equal ids, empty parts, and too few or
// too many segments are also rejected. other() returns whichever id was not passed in.
TEST(DirectMessageRooms, OnlyTheCanonicalFormIsARoom) {
    const auto room = parse_dm_room("dm_a3_b7");
    ASSERT_TRUE(room);
    EXPECT_EQ(room->first, "a3");
    EXPECT_EQ(room->other("a3"), "b7");
    for (const char* bad : {"dm_b7_a3", "dm_a_a", "dm_a", "dm__b", "dm_a_", "dm_a_b_c", "x_a_b"}) {
        EXPECT_FALSE(parse_dm_room(bad)) << bad;
    }
}

// Surrounding whitespace and links ending in /invite/<code> all come down to the bare code,
// whatever the scheme and with or without a trailing slash, query or fragment.
TEST(InviteCodes, TakesTheCodeOutOfAnyFormUsersPaste) {
    const struct {
        const char* text;
        const char* code;
    } cases[] = {
        {"Ab3dE6gH", "Ab3dE6gH"},
        {"  Ab3dE6gH \n", "Ab3dE6gH"},
        {"http://127.0.0.1:3001/invite/Ab3dE6gH", "Ab3dE6gH"},
        {"https://x.example/invite/Ab3dE6gH/", "Ab3dE6gH"},
        {"zephro://invite/Ab3dE6gH?x=1", "Ab3dE6gH"},
        {"https://x.example/invite/Ab3dE6gH#top", "Ab3dE6gH"},
    };
    for (const auto& c : cases) EXPECT_EQ(invite_code_from_text(c.text), c.code) << c.text;
    // Rejected: empty text, a too-short code, punctuation, a link with nothing after /invite/, and
    // non-Latin letters.
    for (const char* bad : {"", "abc", "ab'; DROP TABLE x;--", "https://x/invite/", "код1234"}) {
        EXPECT_FALSE(invite_code_from_text(bad)) << bad;
    }
}

TEST(Text, FoldsLatinAndCyrillicCase) {
    // Cyrillic, including Ё, is lowered along with Latin. utf8_length counts code points, so the
    // four-byte emoji counts as one.
    EXPECT_EQ(fold_case("ЗорВЕЛЬ Ёж Maverick"), "зорвель ёж maverick");
    EXPECT_EQ(utf8_length("Ёж🎮"), 3u);
    EXPECT_FALSE(is_valid_utf8("\xff"));
    EXPECT_FALSE(is_valid_utf8("\xc0\x80"));  // over-long form
}

TEST(Decoding, RefusesMalformedEscapesAndInvalidUtf8) {
    // %FF is a well-formed escape, but the lone 0xFF byte it yields is not valid UTF-8, so it is
    // refused. %4 has only one hex digit.
    EXPECT_EQ(percent_decode("%F0%9F%91%8D"), "👍");
    EXPECT_FALSE(percent_decode("%ZZ"));
    EXPECT_FALSE(percent_decode("%4"));
    EXPECT_FALSE(percent_decode("%FF"));
    // '+' becomes a space, and %26 becomes '&' inside the value, because decoding happens after
    // the split on '&'. An empty value is kept as an empty string.
    const auto query = http::parse_query("room_id=dm_a_b&limit=50&before=&x=a+b%26c");
    ASSERT_TRUE(query);
    EXPECT_EQ(query->at("room_id"), "dm_a_b");
    EXPECT_EQ(query->at("before"), "");
    EXPECT_EQ(query->at("x"), "a b&c");
}

// GET /api/users/search reaches handler 1 even though the {user} route could also take that path.
// A known path with the wrong method gives method_not_allowed rather than not_found. An empty
// segment or an undecodable escape matches no parameter.
TEST(Router, MatchesDecodedSegmentsAndTellsMissingFromWrongMethod) {
    http::Router<int> router;
    router.add("GET", "/api/users/search", 1);
    router.add("GET", "/api/users/{user}", 2);
    router.add("DELETE", "/api/messages/{message}/reactions/{emoji}", 3);
    using Match = http::Router<int>::Match;
    using Miss = http::Router<int>::Miss;
    EXPECT_EQ(*std::get<Match>(router.match("GET", "/api/users/search")).handler, 1);
    const auto user = std::get<Match>(router.match("GET", "/api/users/a%20b"));
    EXPECT_EQ(user.params.at("user"), "a b");
    const auto emoji =
        std::get<Match>(router.match("DELETE", "/api/messages/m1/reactions/%F0%9F%91%8D"));
    EXPECT_EQ(emoji.params.at("emoji"), "👍");
    EXPECT_EQ(std::get<Miss>(router.match("POST", "/api/users/x")), Miss::method_not_allowed);
    EXPECT_EQ(std::get<Miss>(router.match("GET", "/api/nothing")), Miss::not_found);
    EXPECT_EQ(std::get<Miss>(router.match("GET", "/api/users/")), Miss::not_found);
    EXPECT_EQ(std::get<Miss>(router.match("GET", "/api/users/%ZZ")), Miss::not_found);
}

}  // namespace
}  // namespace zephro
