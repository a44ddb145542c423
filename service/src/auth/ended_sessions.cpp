/*
 * Encodes and decodes the EndSessions instruction: a JSON object with a type field and an array of
 * token digests written as hex text. to_json() produces it, and parse() turns it back into raw
 * digests for the server's hub, which closes sockets that identified with those tokens.
 */
#include "auth/ended_sessions.h"

#include <sodium.h>

namespace zephro::auth {

namespace {

constexpr const char* instruction_type = "EndSessions";

std::string to_hex(const std::string& bytes) {
    // sodium_bin2hex writes a terminating NUL, so one extra byte is reserved and popped
    // afterwards.
    std::string hex(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                   bytes.size());
    hex.pop_back();
    return hex;
}

std::optional<std::string> from_hex(const std::string& hex) {
    // An entry is accepted only when conversion succeeds and fills exactly size / 2 bytes.
    // Anything else gives none.
    std::string bytes(hex.size() / 2, '\0');
    std::size_t length = 0;
    if (sodium_hex2bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), hex.data(),
                       hex.size(), nullptr, &length, nullptr) != 0 ||
        length != bytes.size()) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

Json EndedSessions::to_json() const {
    Json tokens = Json::array();
    for (const auto& digest : digests) tokens.push_back(to_hex(digest));
    return Json{{"type", instruction_type}, {"tokens", std::move(tokens)}};
}

std::optional<EndedSessions> EndedSessions::parse(const std::string& text) {
    // Parsing with exceptions off yields a discarded value for malformed text, which fails
    // is_object(), so bad input returns none instead of throwing.
    const Json json = Json::parse(text, nullptr, false);
    if (!json.is_object() || json.value("type", "") != instruction_type) return std::nullopt;
    const auto tokens = json.find("tokens");
    if (tokens == json.end() || !tokens->is_array()) return std::nullopt;
    EndedSessions ended;
    for (const auto& token : *tokens) {
        // Entries that are not strings or not valid hex are skipped while the rest still count. An
        // empty array gives an instruction with no digests.
        if (!token.is_string()) continue;
        if (auto digest = from_hex(token.get<std::string>())) ended.digests.push_back(*digest);
    }
    return ended;
}

}  // namespace zephro::auth
