/*
 * Computes the stored SHA-256 form of a token with libsodium and pulls a token out of an
 * Authorization header value.
 */
#include "auth/tokens.h"

#include <sodium.h>

namespace zephro::auth {

std::string token_digest(std::string_view token) {
    std::string digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()),
                       reinterpret_cast<const unsigned char*>(token.data()), token.size());
    return digest;
}

std::optional<std::string> bearer_token(std::string_view authorization) {
    constexpr std::string_view prefix = "Bearer ";
    // The prefix match is case-sensitive, and a value that is only "Bearer " with nothing after it
    // is refused.
    if (authorization.size() <= prefix.size() || !authorization.starts_with(prefix)) {
        return std::nullopt;
    }
    auto token = authorization.substr(prefix.size());
    // Tokens longer than 256 bytes, or with a space or tab anywhere after the prefix, are refused.
    if (token.size() > 256 || token.find_first_of(" \t") != std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(token);
}

}  // namespace zephro::auth
