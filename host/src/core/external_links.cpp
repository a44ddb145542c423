/*
 * Accepts a link by its scheme, the text before the first colon compared in lower case: web links
 * need a host after "//", and mailto and tel links need anything after the colon.
 */
#include "core/external_links.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace zephro_lib {

bool isExternalLinkAllowed(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        // A web link needs a host after "//".
        return rest.starts_with("//") && rest.size() > 2 && rest[2] != '/';
    }
    constexpr std::array kOtherSchemes = {std::string_view("mailto"), std::string_view("tel")};
    return std::find(kOtherSchemes.begin(), kOtherSchemes.end(), scheme) != kOtherSchemes.end() &&
           !rest.empty();
}

}  // namespace zephro_lib
