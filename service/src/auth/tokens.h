#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zephro::auth {

// What the database keeps of a sign-in token: its SHA-256, never the token itself.
std::string token_digest(std::string_view token);

// The token of an "Authorization: Bearer <token>" header value; none for any other form.
std::optional<std::string> bearer_token(std::string_view authorization);

}  // namespace zephro::auth
