/*
 * Turns the update manifest's JSON into one of three answers for the running build: an offered
 * release, nothing newer, or an error. readManifest first compares the manifest's version with the
 * running one through compareVersions, and only then looks up the platform entry. So a manifest
 * that is not newer yields NoUpdate even when its platforms are malformed.
 */
#include "core/updates/update_manifest.h"

#include <nlohmann/json.hpp>

#include "core/updates/version_order.h"

namespace zephro_lib::updates {

namespace {

using Json = nlohmann::json;

// A key whose value is not a string counts as absent; the pointer refers into `object`.
const std::string* textField(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

bool isWebAddress(std::string_view url) {
    return url.starts_with("https://") || url.starts_with("http://");
}

}  // namespace

ManifestReading readManifest(std::string_view json, std::string_view runningVersion,
                             std::string_view platform) {
    // With exceptions off, bad JSON parses to a discarded value, which fails the object check
    // instead of throwing.
    const Json manifest = Json::parse(json, nullptr, false);
    if (!manifest.is_object()) return ManifestError{"the update manifest is not a JSON object"};

    const auto* version = textField(manifest, "version");
    if (!version) return ManifestError{"the update manifest has no version"};
    const auto order = compareVersions(*version, runningVersion);
    if (!order) return ManifestError{"the update manifest's version is not a version: " + *version};
    if (*order <= 0) return NoUpdate{};

    const auto platforms = manifest.find("platforms");
    if (platforms == manifest.end() || !platforms->is_object()) {
        return ManifestError{"the update manifest has no platforms"};
    }
    const auto entry = platforms->find(std::string(platform));
    if (entry == platforms->end()) return NoUpdate{};
    const auto* url = entry->is_object() ? textField(*entry, "url") : nullptr;
    const auto* signature = entry->is_object() ? textField(*entry, "signature") : nullptr;
    if (!url || !isWebAddress(*url) || !signature || signature->empty()) {
        return ManifestError{"the update manifest's entry for " + std::string(platform) +
                             " needs an http(s) url and a signature"};
    }

    const auto* notes = textField(manifest, "notes");
    const auto* pubDate = textField(manifest, "pub_date");
    // Missing or non-string notes and pub_date become empty strings rather than errors.
    return OfferedRelease{*version, notes ? *notes : "", pubDate ? *pubDate : "", *url, *signature};
}

}  // namespace zephro_lib::updates
