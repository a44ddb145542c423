/*
 * Checks compareVersions, which gives -1, 0 or 1 for two version texts and an empty optional for
 * text that is not a version.
 */
#include <gtest/gtest.h>

#include "core/updates/version_order.h"

namespace {

using zephro_lib::updates::compareVersions;

// Numeric parts compare as numbers of any length, with leading zeros ignored; a pre-release ranks
// below its release, and its identifiers compare numerically when both are numbers, with numbers
// below words.
TEST(VersionOrder, OrdersReleasesAndPreReleases) {
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"0.7.22", "0.7.22", 0},
        {"0.7.23", "0.7.22", 1},
        {"0.7.10", "0.7.9", 1},  // numbers, not text
        {"0.8", "0.7.99", 1},
        {"1.0", "1.0.0", 0},  // missing parts count as 0
        {"v1.2.3", "1.2.3", 0},
        {"1.2.3+build.7", "1.2.3", 0},
        {"1.0.0-beta", "1.0.0", -1},
        {"1.0.0-alpha", "1.0.0-alpha.1", -1},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},  // numbers before words
        {"1.0.0-beta.2", "1.0.0-beta.11", -1},
        {"1.0.0-rc.1", "1.0.0-beta.11", 1},
        {"0010.0.0", "9.0.0", 1},
        {"99999999999999999999999.0", "99999999999999999999998.0", 1},  // beyond 64 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        // Every pair is also checked reversed: swapping the arguments must negate the result.
        EXPECT_EQ(compareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

// Empty text, a bare prefix, empty or non-numeric parts, an empty or spaced pre-release and a
// leading sign are all refused.
TEST(VersionOrder, RefusesWhatIsNotAVersion) {
    for (const char* text :
         {"", "v", "1..2", "1.2.", "latest", "1.2.x", "1.0-", "1.0.0-be ta", "-1.0"}) {
        EXPECT_EQ(compareVersions(text, "1.0.0"), std::nullopt) << '"' << text << '"';
    }
}

}  // namespace
