/*
 * Pins the policy text built from the app origin, backend URL, fallback node and the two font
 * hosts, and how withContentSecurityPolicy inserts it as a meta tag. Trailing slashes are dropped
 * from origins. An http backend is also allowed over https, wss and ws, while an https backend
 * adds only wss and ws. A fallback node is reached on port 3001 over http and ws.
 */
#include "core/content_security_policy.h"

#include <gtest/gtest.h>

namespace {

using zephro_lib::contentSecurityPolicy;
using zephro_lib::PolicySources;
using zephro_lib::withContentSecurityPolicy;

TEST(ContentSecurityPolicy, LocalDeployment) {
    // The fallback node here is the backend's own host, so its http and ws entries on port 3001
    // coincide with the backend's and appear only once.
    const PolicySources sources{"zephro-app://main", "http://127.0.0.1:3001", "127.0.0.1",
                                "https://fonts.googleapis.com", "https://fonts.gstatic.com"};
    EXPECT_EQ(contentSecurityPolicy(sources),
              "default-src 'self' zephro-app://main; "
              "script-src 'self'; "
              "style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; "
              "img-src 'self' https: http: data: blob:; "
              "font-src 'self' https://fonts.gstatic.com data:; "
              "connect-src 'self' http://127.0.0.1:3001 https://127.0.0.1:3001 "
              "wss://127.0.0.1:3001 ws://127.0.0.1:3001 https://fonts.googleapis.com "
              "https://fonts.gstatic.com; "
              "media-src 'self' blob:; "
              "worker-src 'self' blob:; "
              "object-src 'none'; "
              "base-uri 'self'");
}

TEST(ContentSecurityPolicy, HostedDeploymentWithASeparateFallbackNode) {
    // The trailing slashes on the app origin and backend URL do not reach the policy.
    const PolicySources sources{"zephro-app://main/", "https://chat.example.org/",
                                "node2.example.org", "https://fonts.googleapis.com",
                                "https://fonts.gstatic.com"};
    const std::string policy = contentSecurityPolicy(sources);
    EXPECT_NE(policy.find("default-src 'self' zephro-app://main;"), std::string::npos);
    EXPECT_NE(policy.find("connect-src 'self' https://chat.example.org wss://chat.example.org "
                          "ws://chat.example.org http://node2.example.org:3001 "
                          "ws://node2.example.org:3001 https://fonts.googleapis.com "
                          "https://fonts.gstatic.com;"),
              std::string::npos)
        << policy;
}

// The tag goes right after the opening head tag, matched in any case and with attributes; without
// a head it follows the doctype, and with neither it goes at the very start.
TEST(WithContentSecurityPolicy, PutsTheTagFirstInTheHead) {
    const struct {
        const char* html;
        const char* expected;
    } cases[] = {
        {"<!doctype html><html><head><script src=/a.js></script></head></html>",
         "<!doctype html><html><head><meta http-equiv=\"Content-Security-Policy\" "
         "content=\"script-src 'self'\"><script src=/a.js></script></head></html>"},
        {"<HTML><HEAD lang=\"en\">x</HEAD>",
         "<HTML><HEAD lang=\"en\"><meta http-equiv=\"Content-Security-Policy\" "
         "content=\"script-src 'self'\">x</HEAD>"},
        // "<header>" is not the head.
        {"<!DOCTYPE html><body><header>h</header>",
         "<!DOCTYPE html><meta http-equiv=\"Content-Security-Policy\" "
         "content=\"script-src 'self'\"><body><header>h</header>"},
        {"plain",
         "<meta http-equiv=\"Content-Security-Policy\" "
         "content=\"script-src 'self'\">plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withContentSecurityPolicy(c.html, "script-src 'self'"), c.expected) << c.html;
    }
}

// The policy is escaped as an attribute value, so a quote inside it cannot end the content
// attribute early.
TEST(WithContentSecurityPolicy, EscapesThePolicyInsideTheAttribute) {
    EXPECT_EQ(withContentSecurityPolicy("<head>", "a\"b<c>&"),
              "<head><meta http-equiv=\"Content-Security-Policy\" "
              "content=\"a&quot;b&lt;c&gt;&amp;\">");
}

}  // namespace
