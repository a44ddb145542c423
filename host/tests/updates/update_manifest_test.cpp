/*
 * Checks readManifest, which takes a release manifest's JSON text, the running version and this
 * platform's key, and returns a variant holding an OfferedRelease, NoUpdate or ManifestError. Two
 * helpers build manifests around one platforms object, so each case changes only the version, the
 * platform entries or a single field. The first test checks every field copied into the offer. The
 * second walks a table in which each row must yield either an error or no update.
 */
#include <gtest/gtest.h>

#include "core/updates/update_manifest.h"

namespace {

using namespace zephro_lib::updates;

// The signature every entry() carries; the offer must hold it unchanged, newlines included.
constexpr const char* kSignature = "untrusted comment: x\nRWQ=\ntrusted comment: y\nAA==\n";

// Wraps a version and a platforms fragment into a full manifest with fixed notes and publication
// date; the platforms text is inserted as it is, so it must already be valid JSON.
std::string manifest(const std::string& version, const std::string& platforms) {
    return R"({"version": ")" + version +
           R"(", "notes": "Fixes", "pub_date": "2025-03-01T12:00:00Z", "platforms": )" + platforms +
           "}";
}

// One platform package: the given address plus the same signature as kSignature, written with JSON
// escapes so that parsing yields real newlines.
std::string entry(const std::string& url) {
    return R"({"url": ")" + url +
           R"(", "signature": "untrusted comment: x\nRWQ=\ntrusted comment: y\nAA==\n"})";
}

TEST(UpdateManifest, OffersANewerReleaseWithThisPlatformsPackage) {
    const auto reading = readManifest(
        manifest("0.7.23", R"({"windows-x86_64": )" + entry("https://u.example/setup.exe") +
                               R"(, "linux-x86_64": )" +
                               entry("http://127.0.0.1:3001/updates/z.tar.gz") + "}"),
        "0.7.22", kLinuxPlatform);
    // Two platforms are listed, and the offer must carry the Linux entry's address, so the package
    // is chosen by platform key and not by position.
    const auto* release = std::get_if<OfferedRelease>(&reading);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, "0.7.23");
    EXPECT_EQ(release->notes, "Fixes");
    EXPECT_EQ(release->pubDate, "2025-03-01T12:00:00Z");
    EXPECT_EQ(release->url, "http://127.0.0.1:3001/updates/z.tar.gz");
    EXPECT_EQ(release->signature, kSignature);
}

TEST(UpdateManifest, OffersNothingOrRefusesTheManifest) {
    const std::string thisPlatform =
        R"({"linux-x86_64": )" + entry("https://u.example/z.tar.gz") + "}";
    // Versions equal to or older than 0.7.22, and a manifest with no entry for this platform, are
    // valid but offer nothing; malformed text, a missing field, a non-version, a non-http(s)
    // address or a missing signature are refused.
    const struct {
        const char* name;
        std::string json;
        bool error;  // else no update
    } cases[] = {
        {"the running version", manifest("0.7.22", thisPlatform), false},
        {"an older version", manifest("0.7.3", thisPlatform), false},
        {"no package for this platform",
         manifest("0.8.0", R"({"windows-x86_64": )" + entry("https://u.example/s.exe") + "}"),
         false},
        {"not JSON", "<html>", true},
        {"no version", R"({"platforms": {}})", true},
        {"a version that is not one", manifest("next", thisPlatform), true},
        {"no platforms", R"({"version": "0.8.0"})", true},
        {"a package address that is not http(s)",
         manifest("0.8.0", R"({"linux-x86_64": )" + entry("file:///etc/passwd") + "}"), true},
        {"no signature",
         manifest("0.8.0", R"({"linux-x86_64": {"url": "https://u.example/z.tar.gz"}})"), true},
    };
    for (const auto& c : cases) {
        const auto reading = readManifest(c.json, "0.7.22", kLinuxPlatform);
        // Both alternatives are checked, so an unexpected offer fails at least one of the two
        // expectations.
        EXPECT_EQ(std::holds_alternative<ManifestError>(reading), c.error) << c.name;
        EXPECT_EQ(std::holds_alternative<NoUpdate>(reading), !c.error) << c.name;
    }
}

}  // namespace
