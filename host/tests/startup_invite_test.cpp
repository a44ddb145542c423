/*
 * Table-driven check of findStartupInvite: each case gives an argument list and the invite code
 * expected back. The cases pin down the rules. The first argument is the program path and is
 * skipped, and the prefix must start an argument with exact case. Trailing slashes are cut but
 * inner ones kept, an empty code moves the scan on, the first non-empty code wins, and the rest of
 * the text comes back untouched.
 */
#include "core/startup_invite.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct InviteCase {
    const char* description;
    std::vector<std::string> arguments;
    std::optional<std::string> invite;
};

class StartupInviteScan : public testing::TestWithParam<InviteCase> {};

TEST_P(StartupInviteScan, FindsTheFirstUsableInvite) {
    EXPECT_EQ(zephro_lib::findStartupInvite(GetParam().arguments), GetParam().invite);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, StartupInviteScan,
    testing::Values(
        InviteCase{"no arguments at all", {}, std::nullopt},
        InviteCase{"only the program path", {"zephro"}, std::nullopt},
        InviteCase{"plain code", {"zephro", "zephro://invite/abc"}, "abc"},
        InviteCase{"one trailing slash removed", {"zephro", "zephro://invite/abc/"}, "abc"},
        InviteCase{"every trailing slash removed", {"zephro", "zephro://invite/abc///"}, "abc"},
        InviteCase{"inner slashes kept", {"zephro", "zephro://invite/a/b"}, "a/b"},
        InviteCase{"empty code skipped", {"zephro", "zephro://invite/"}, std::nullopt},
        InviteCase{"slashes-only code skipped", {"zephro", "zephro://invite///"}, std::nullopt},
        InviteCase{"empty code moves on to the next argument",
                   {"zephro", "zephro://invite///", "zephro://invite/next"},
                   "next"},
        InviteCase{"scheme is case-sensitive", {"zephro", "ZEPHRO://invite/abc"}, std::nullopt},
        InviteCase{"path is case-sensitive", {"zephro", "zephro://Invite/abc"}, std::nullopt},
        InviteCase{"first non-empty invite wins",
                   {"zephro", "--flag", "zephro://invite/one", "zephro://invite/two"},
                   "one"},
        InviteCase{"program path is never read", {"zephro://invite/self"}, std::nullopt},
        InviteCase{"escapes, queries and fragments stay as they are",
                   {"zephro", "zephro://invite/a%20b?x=1#f"},
                   "a%20b?x=1#f"},
        InviteCase{
            "prefix must start the argument", {"zephro", " zephro://invite/abc"}, std::nullopt}),
    [](const testing::TestParamInfo<InviteCase>& info) {
        // gtest test names allow only letters, digits and underscores, so every other character
        // becomes an underscore; for example, "one trailing slash removed" becomes
        // one_trailing_slash_removed. The cast keeps isalnum defined for bytes above 127.
        std::string name = info.param.description;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

}  // namespace
