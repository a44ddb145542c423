#pragma once

#include <string>
#include <string_view>

namespace zephro_lib {

// Where the interface may load from and connect to, from the deployment settings.
struct PolicySources {
    std::string appOrigin;                // the embedded interface's own origin
    std::string primaryOrigin;            // the primary service origin, e.g. "https://host:port"
    std::string fallbackNodeHost;         // host name of the fallback service node (port 3001)
    std::string webFontStylesheetOrigin;  // web-font stylesheet service
    std::string webFontFileOrigin;        // web-font file service
};

// The content security policy every served document runs under.
std::string contentSecurityPolicy(const PolicySources& sources);

// `html` with the policy as a <meta http-equiv> tag placed first in its head, before any script.
std::string withContentSecurityPolicy(std::string_view html, std::string_view policy);

}  // namespace zephro_lib
