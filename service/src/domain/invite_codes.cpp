/*
 * Pulls an invite code out of pasted text and builds the link handed out for a code.
 */
#include "domain/invite_codes.h"

#include "common/text.h"

#include <algorithm>

namespace zephro {

std::optional<std::string> invite_code_from_text(std::string_view text) {
    text = trim(text);
    constexpr std::string_view marker = "/invite/";
    if (const auto at = text.rfind(marker); at != std::string_view::npos) {
        text = text.substr(at + marker.size());
    }
    text = text.substr(0, text.find_first_of("?#"));
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    // Only ASCII letters and digits count; anything else rejects the whole text.
    const bool well_formed =
        text.size() >= 4 && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        });
    if (!well_formed) return std::nullopt;
    return std::string(text);
}

std::string invite_url(const std::string& node_url, const std::string& code) {
    return node_url + "/invite/" + code;
}

}  // namespace zephro
