#pragma once

#include <string_view>

namespace zephro_lib {

// Whether a link may be handed to the system's default handler: only http, https, mailto and
// tel links (scheme letters in any case) leave the application.
bool isExternalLinkAllowed(std::string_view url);

}  // namespace zephro_lib
