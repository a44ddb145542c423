/*
 * Makes random record ids, node ids, sign-in tokens and invite codes from libsodium's random
 * source, written as lower-case hex, as URL-safe base64, or from a 62-character alphabet.
 */
#include "common/ids.h"

#include <sodium.h>

#include <array>

namespace zephro {

namespace {

std::string random_hex(std::size_t bytes) {
    // The fixed 32-byte buffer means bytes must not exceed 32; the callers here ask for 8 and 6.
    std::array<unsigned char, 32> raw{};
    randombytes_buf(raw.data(), bytes);
    // Leaves room for the terminating NUL that sodium_bin2hex writes, which pop_back then removes;
    // 8 bytes give 16 hex digits.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), raw.data(), bytes);
    hex.pop_back();
    return hex;
}

}  // namespace

std::string new_id() { return random_hex(8); }

std::string new_node_id() { return random_hex(6); }

std::string new_token() {
    std::array<unsigned char, 32> raw{};
    randombytes_buf(raw.data(), raw.size());
    const std::size_t length =
        sodium_base64_ENCODED_LEN(raw.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    std::string text(length, '\0');
    sodium_bin2base64(text.data(), text.size(), raw.data(), raw.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    // The encoded length includes a trailing NUL; cutting the string there leaves 43 characters
    // for 32 bytes.
    text.resize(text.find('\0'));
    return text;
}

std::string new_invite_code() {
    static constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string code(8, ' ');
    for (char& c : code) {
        // randombytes_uniform draws evenly over all 62 characters, with no bias from a plain
        // modulo.
        c = alphabet[randombytes_uniform(static_cast<std::uint32_t>(alphabet.size()))];
    }
    return code;
}

}  // namespace zephro
