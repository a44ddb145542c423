/*
 * Builds a LiveKit access token as a JWT. The header and the claims are serialised to JSON text
 * and each is base64url-encoded without padding. The two are joined by ".", and the HMAC-SHA256 of
 * that text under the API secret, encoded the same way, is appended as the third part. The
 * participant's metadata is itself a JSON string inside the claims, and its avatar is first
 * filtered by `avatar_for_metadata`.
 */
#include "media/livekit_token.h"

#include "common/json.h"

#include <sodium.h>

#include <array>

namespace zephro::media {

namespace {

constexpr std::size_t max_metadata_avatar_length = 2048;

std::string base64url(const unsigned char* data, std::size_t size) {
    const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // For a 32-byte HMAC this leaves 43 characters once the NUL is dropped.
    std::string text(sodium_base64_encoded_len(size, variant), '\0');
    sodium_bin2base64(text.data(), text.size(), data, size, variant);
    text.resize(text.size() - 1);  // the terminating NUL
    return text;
}

std::string base64url(const std::string& text) {
    return base64url(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::string hmac_sha256(const std::string& key, const std::string& message) {
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                                key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size());
    std::array<unsigned char, crypto_auth_hmacsha256_BYTES> mac{};
    crypto_auth_hmacsha256_final(&state, mac.data());
    // The state holds values derived from the API secret, so it is wiped before returning.
    sodium_memzero(&state, sizeof state);
    return base64url(mac.data(), mac.size());
}

}  // namespace

std::string avatar_for_metadata(const std::string& avatar) {
    // A 2049-character address yields "", and so does any "data:" address, while one of exactly
    // 2048 characters is kept.
    if (avatar.starts_with("data:") || avatar.size() > max_metadata_avatar_length) return "";
    return avatar;
}

std::string livekit_access_token(const MediaServerConfig& server, const RoomAdmission& admission,
                                 std::int64_t now_seconds) {
    const Json header{{"alg", "HS256"}, {"typ", "JWT"}};
    const Json metadata{{"avatar", avatar_for_metadata(admission.avatar)},
                        {"frame", admission.avatar_frame}};
    // The token is valid from `now_seconds` until `now_seconds + 600`, the issuer being the API
    // key and the subject the user id.
    const Json claims{{"iss", server.api_key},
                      {"sub", admission.identity},
                      {"nbf", now_seconds},
                      {"exp", now_seconds + access_token_seconds},
                      {"name", admission.name},
                      {"metadata", to_text(metadata)},
                      {"video",
                       {{"room", admission.room},
                        {"roomJoin", true},
                        {"canPublish", true},
                        {"canSubscribe", true},
                        {"canPublishData", false},
                        {"canPublishSources", Json::array({"microphone"})}}}};
    // The signature covers exactly these two encoded parts and the dot between them.
    const std::string signing_input = base64url(to_text(header)) + "." + base64url(to_text(claims));
    return signing_input + "." + hmac_sha256(server.api_secret, signing_input);
}

}  // namespace zephro::media
