// Voice through a media server: a voice join is answered with "VoiceToken" before the room's
// users, and only when a media server is configured. (Its signature is checked with the media
// server's own SDK in e2e/service.)
#include "media/livekit_token.h"
#include "support/service_fixture.h"

#include <sodium.h>

namespace zephro::testing {
namespace {

// Takes the middle, dot-separated part of the token, decodes it as base64url without padding, and
// parses it as JSON. The signature is not checked. The output buffer is as long as the encoded
// text, which is always enough because decoding shrinks.
Json token_claims(const std::string& token) {
    const auto first = token.find('.');
    const auto second = token.find('.', first + 1);
    const std::string part = token.substr(first + 1, second - first - 1);
    std::string bytes(part.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), part.data(),
                          part.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0) {
        throw std::runtime_error("not base64url: " + part);
    }
    bytes.resize(length);
    return Json::parse(bytes);
}

// The frames a room socket got after its join, up to and with "RoomUsers".
std::vector<Json> frames_until_room_users(WsClient& socket) {
    std::vector<Json> frames;
    // receive gives up after its 3s default or when the socket closes, so the list can end without
    // RoomUsers. Callers check back() for that.
    while (auto frame = socket.receive()) {
        frames.push_back(*frame);
        if ((*frame)["type"] == "RoomUsers") break;
    }
    return frames;
}

std::optional<Json> find_type(const std::vector<Json>& frames, const std::string& type) {
    for (const auto& frame : frames) {
        if (frame["type"] == type) return frame;
    }
    return std::nullopt;
}

class VoiceToken : public ServiceFixture {
protected:
    void configure(ServiceConfig& config) override {
        // A media server is configured only for this fixture, so voice joins here are answered
        // with a token.
        config.media_server =
            MediaServerConfig{"wss://media.example", "APIkey", "secret-of-32-characters-at-least"};
    }
};

TEST_F(VoiceToken, AVoiceJoinGetsATokenForExactlyThatRoomFirst) {
    const auto alice = register_user("alice");
    // The avatar and frame are set first so the token's metadata can be checked against them.
    ASSERT_EQ(patch("/api/users/" + alice.id,
                    Json{{"avatar", "https://img.example/a.png"}, {"avatar_frame", "gold"}}, alice)
                  .status,
              200);
    const Json server = create_server(alice);
    auto socket = identified_socket(alice);
    socket->send(Json{{"type", "JoinRoom"}, {"room_id", voice_channel(server)}});
    // The token comes before the room's users (the mesh path stays open as a fallback).
    const auto frames = frames_until_room_users(*socket);
    ASSERT_EQ(frames.back()["type"], "RoomUsers");
    const auto token = find_type(frames, "VoiceToken");
    ASSERT_TRUE(token);
    EXPECT_EQ((*token)["url"], "wss://media.example");

    // The claims name the API key as issuer, the user id as subject and the nickname as name. The
    // metadata is a JSON string holding the avatar and frame. The grant is for this voice channel
    // only, and it lasts exactly access_token_seconds.
    const Json claims = token_claims((*token)["token"]);
    EXPECT_EQ(claims["iss"], "APIkey");
    EXPECT_EQ(claims["sub"], alice.id);
    EXPECT_EQ(claims["name"], "alice");
    EXPECT_EQ(Json::parse(claims["metadata"].get<std::string>()),
              (Json{{"avatar", "https://img.example/a.png"}, {"frame", "gold"}}));
    EXPECT_EQ(claims["video"]["room"], voice_channel(server));
    EXPECT_EQ(claims["video"]["roomJoin"], true);
    EXPECT_EQ(claims["exp"].get<std::int64_t>() - claims["nbf"].get<std::int64_t>(),
              media::access_token_seconds);

    // A text channel's room socket gets no token.
    auto text = identified_socket(alice);
    text->send(Json{{"type", "JoinRoom"}, {"room_id", text_channel(server)}});
    EXPECT_FALSE(find_type(frames_until_room_users(*text), "VoiceToken"));
}

TEST(VoiceTokenMetadata, InlineAndOverlongAvatarsStayOutOfTheToken) {
    EXPECT_EQ(media::avatar_for_metadata("https://img.example/a.png"), "https://img.example/a.png");
    // A data: URL and a very long URL are both replaced by "", keeping them out of the token.
    EXPECT_EQ(media::avatar_for_metadata("data:image/jpeg;base64,/9j/4AAQ"), "");
    EXPECT_EQ(media::avatar_for_metadata("https://img.example/" + std::string(3000, 'a')), "");
}

class WithoutMediaServer : public ServiceFixture {};

TEST_F(WithoutMediaServer, VoiceJoinsTakeTheMeshPath) {
    const auto alice = register_user("alice");
    const Json server = create_server(alice);
    auto socket = identified_socket(alice);
    socket->send(Json{{"type", "JoinRoom"}, {"room_id", voice_channel(server)}});
    const auto frames = frames_until_room_users(*socket);
    EXPECT_EQ(frames.back()["type"], "RoomUsers");
    EXPECT_FALSE(find_type(frames, "VoiceToken"));
    // A further 100ms after RoomUsers catches any token that might come late.
    EXPECT_FALSE(find_type(socket->drain(100ms), "VoiceToken"));
}

}  // namespace
}  // namespace zephro::testing
