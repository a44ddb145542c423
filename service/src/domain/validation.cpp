/*
 * Turns user-given text into the form to store, or throws ApiError 400 with a message the client
 * can show. Names go through visible_name first, which trims, composes and rejects hidden
 * characters; their length is then counted in UTF-8 characters, not bytes. E-mails are normalised
 * and then checked for shape. Passwords are only checked, never changed.
 */
#include "domain/validation.h"

#include "common/api_error.h"
#include "common/text.h"

#include <algorithm>

namespace zephro {

namespace {

// A name as it is stored: trimmed and composed (NFC); refused when it hides characters
// (controls, bidirectional overrides, zero-width spaces) or shows nothing at all.
std::string visible_name(const std::string& text, const std::string& what) {
    std::string name = nfc(trim(text));
    if (has_hidden_characters(name)) {
        throw ApiError(400, what + ": недопустимые невидимые или управляющие символы");
    }
    // Text made only of invisible characters becomes empty, so callers report an empty name rather
    // than a name made of blanks.
    if (!has_visible_characters(name)) name.clear();
    return name;
}

}  // namespace

std::string validated_nickname(const std::string& nickname) {
    const std::string trimmed = visible_name(nickname, "Ник");
    const std::size_t length = utf8_length(trimmed);
    // Length is counted in characters: 32 Cyrillic letters take 64 bytes and still pass.
    if (length == 0 || length > max_nickname_length) {
        throw ApiError(400, "Ник должен содержать от 1 до " + std::to_string(max_nickname_length) +
                                " символов");
    }
    return trimmed;
}

std::string normalised_email(const std::string& email) { return fold_case_full(nfc(trim(email))); }

std::string validated_email(const std::string& email) {
    const std::string value = normalised_email(email);
    if (has_hidden_characters(value)) throw ApiError(400, "Некорректный email");
    const auto at = value.find('@');
    const bool well_formed = value.size() <= 254 && at != std::string::npos && at > 0 &&
                             value.find('@', at + 1) == std::string::npos &&
                             value.find_first_of(" \t\r\n<>,;\"") == std::string::npos && [&] {
                                 const std::string domain = value.substr(at + 1);
                                 const auto dot = domain.find('.');
                                 return dot != std::string::npos && dot > 0 && domain.back() != '.';
                             }();
    if (!well_formed) throw ApiError(400, "Некорректный email");
    return value;
}

void check_password(const std::string& password) {
    if (password.empty()) throw ApiError(400, "Пароль не может быть пустым");
    // The minimum counts characters, but the 1024 cap counts bytes.
    if (utf8_length(password) < min_password_length) {
        throw ApiError(400, "Пароль должен содержать не меньше " +
                                std::to_string(min_password_length) + " символов");
    }
    if (password.size() > 1024) throw ApiError(400, "Пароль слишком длинный");
}

std::string validated_name(const std::string& name, const char* what) {
    const std::string trimmed = visible_name(name, what);
    const std::size_t length = utf8_length(trimmed);
    if (length == 0) throw ApiError(400, std::string(what) + " не может быть пустым");
    if (length > max_name_length) {
        throw ApiError(
            400, std::string(what) + " длиннее " + std::to_string(max_name_length) + " символов");
    }
    return trimmed;
}

std::string validated_channel_type(const std::string& type) {
    if (type != "text" && type != "voice") {
        throw ApiError(400, "Тип канала должен быть «text» или «voice»");
    }
    return type;
}

std::optional<std::string> limited_text(const std::string& text, std::size_t max_length) {
    // Nothing is trimmed; text of exactly max_length characters is kept.
    if (utf8_length(text) > max_length) return std::nullopt;
    return text;
}

}  // namespace zephro
