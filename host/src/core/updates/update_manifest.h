#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace zephro_lib::updates {

// Platform entries of the update manifest, keyed by operating system and architecture.
inline constexpr std::string_view kWindowsPlatform = "windows-x86_64";
inline constexpr std::string_view kLinuxPlatform = "linux-x86_64";

// The entry this build installs.
#ifdef _WIN32
inline constexpr std::string_view kThisPlatform = kWindowsPlatform;
#else
inline constexpr std::string_view kThisPlatform = kLinuxPlatform;
#endif

// A newer release with a package for this platform.
struct OfferedRelease {
    std::string version;
    std::string notes;
    std::string pubDate;
    std::string url;        // http(s) address of the package
    std::string signature;  // the text of the package's minisign signature file
};

// The manifest offers nothing newer for this platform.
struct NoUpdate {};

struct ManifestError {
    std::string message;
};

using ManifestReading = std::variant<OfferedRelease, NoUpdate, ManifestError>;

// Reads the manifest's JSON (`version`, `notes`, `pub_date`, `platforms` with `url` and
// `signature` per entry) against the running version. A release without an entry for
// `platform` is not offered; a release whose entry is malformed is an error.
ManifestReading readManifest(std::string_view json, std::string_view runningVersion,
                             std::string_view platform);

}  // namespace zephro_lib::updates
