#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace zephro {

// Checks of user-given texts. Each returns the value to store, or throws ApiError (400) with
// a text the client can show as it is.

constexpr std::size_t max_nickname_length = 32;
constexpr std::size_t max_name_length = 100;  // servers and channels
constexpr std::size_t min_password_length = 6;

// Names are trimmed and composed (NFC); hidden characters (controls, bidirectional overrides,
// zero-width spaces) are refused and a name of spaces alone counts as empty.
std::string validated_nickname(const std::string& nickname);  // 1 to 32 characters
// Trimmed, composed (NFC) and case-folded: the form e-mails are stored and looked up in.
std::string normalised_email(const std::string& email);
std::string validated_email(const std::string& email);  // normalised, and well formed
void check_password(const std::string& password);
std::string validated_name(const std::string& name, const char* what);  // trimmed, 1 to 100
std::string validated_channel_type(const std::string& type);            // "text" or "voice"
// Free text such as an activity or a custom status; none when it is too long.
std::optional<std::string> limited_text(const std::string& text, std::size_t max_length);

}  // namespace zephro
