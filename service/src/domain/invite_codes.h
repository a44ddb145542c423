#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zephro {

// The code of an invite link as a user may paste it: a bare code, "<origin>/invite/CODE" or
// "zephro://invite/CODE" (trailing slashes, a query or a fragment are ignored). None when
// what remains is not 4 to 64 letters and digits.
std::optional<std::string> invite_code_from_text(std::string_view text);

// The link handed out for a code: an address on this node's own origin.
std::string invite_url(const std::string& node_url, const std::string& code);

}  // namespace zephro
