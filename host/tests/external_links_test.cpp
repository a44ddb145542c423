/*
 * Checks which URLs may be handed to the system instead of opening inside the app: only http,
 * https, mailto and tel, with the scheme matched in any case and only when something follows it;
 * web links also need a host.
 */
#include "core/external_links.h"

#include <gtest/gtest.h>

namespace {

TEST(ExternalLinks, OnlyWebMailAndPhoneLinksLeaveTheApplication) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://example.org/page", true},
        {"http://example.org", true},
        {"HTTPS://Example.org", true},
        {"mailto:someone@example.org", true},
        {"tel:+123456", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"zephro-app://main/index.html", false},
        {"zephro://invite/abc", false},
        {"data:text/html,<b>x</b>", false},
        {"smb://server/share", false},
        {"https:", false},
        {"https:///path", false},
        {"mailto:", false},
        {"example.org", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zephro_lib::isExternalLinkAllowed(c.url), c.allowed) << c.url;
    }
}

}  // namespace
