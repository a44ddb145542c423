#pragma once

#include "common/json.h"

#include <filesystem>
#include <set>
#include <string>
#include <variant>

namespace zephro::updates {

// The release a service offers lives in its updates directory: latest.json and the packages it
// names. latest.json has the manifest's fields, `version`, `notes`, `pub_date` and
// `platforms` (each entry `url` and `signature`), with two conveniences for whoever publishes:
// a `url` may be just the name of a package file in the directory, served under /updates/, and
// such an entry may leave `signature` out when the package's minisign file (the package name
// and ".minisig") lies beside it. `notes` may be left out, and `pub_date` too (the time
// latest.json was written is used).

struct NoRelease {};
struct InvalidManifest {
    std::string message;
};
using ManifestResult = std::variant<Json, NoRelease, InvalidManifest>;

constexpr const char* manifest_file_name = "latest.json";

// The manifest as clients get it: exactly version, notes, pub_date and platforms, with every
// url absolute (a package in the directory as `packages_url` + its name) and every signature
// the text of the package's signature file.
ManifestResult read_manifest(const std::filesystem::path& dir, const std::string& packages_url);

// The package files of the directory that latest.json names; empty without a readable one.
std::set<std::string> named_packages(const std::filesystem::path& dir);

// A plain file name of letters, digits, ".", "_", "+" and "-", not starting with ".".
bool is_package_name(const std::string& name);

}  // namespace zephro::updates
