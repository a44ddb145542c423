/*
 * Turns the updates directory's latest.json into the manifest clients are served, and lists the
 * package files it names. load reads and parses the file. A missing file gives NoRelease, while an
 * unreadable, oversized or non-object one gives InvalidManifest. read_manifest then checks
 * version, notes and pub_date and passes each platform entry through platform_entry. That function
 * turns a package name into packages_url plus the name, and fills a left-out signature from the
 * .minisig file beside the package. The first problem found ends the whole read, while
 * named_packages reuses load but skips bad entries instead of failing.
 */
#include "updates/manifest.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <optional>

namespace zephro::updates {

namespace {

// Caps on what is read: the manifest at 1 MiB (1048576 bytes), a package name at 200 characters, a
// signature file at 4 KiB.
constexpr std::size_t max_manifest_bytes = 1024 * 1024;
constexpr std::size_t max_package_name_length = 200;
constexpr std::size_t max_signature_bytes = 4096;

// Asks for one byte more than allowed, so an over-long file is detectable. With max_bytes 1048576,
// a file of exactly 1048576 bytes is returned whole, while one of 1048577 bytes fills the buffer
// and gives no value. An unopenable file also gives no value.
std::optional<std::string> read_file(const std::filesystem::path& file, std::size_t max_bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(max_bytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > max_bytes) return std::nullopt;
    return text;
}

// Only these two lowercase prefixes count as absolute; any other url must be a package name.
bool is_absolute_url(const std::string& url) {
    return url.starts_with("https://") || url.starts_with("http://");
}

// RFC 3339 in UTC, for a manifest that gives no publication time.
std::string modification_time(const std::filesystem::path& file) {
    struct stat info {};
    // A stat failure gives empty text, which read_manifest then refuses as a missing pub_date.
    if (::stat(file.c_str(), &info) != 0) return "";
    std::tm parts{};
    gmtime_r(&info.st_mtime, &parts);
    char text[32];
    // The formatted text is 20 characters, well within the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// A minisign signature file: an untrusted comment, the signature, a trusted comment and the
// global signature.
bool looks_like_signature(const std::string& text) {
    // The newline in the second search matters: "untrusted comment:" itself contains "trusted
    // comment:", so without it the first line alone would pass.
    return text.starts_with("untrusted comment:") &&
           text.find("\ntrusted comment:") != std::string::npos;
}

// Pairs the parsed JSON with its path, so read_manifest can fall back to the file's modification
// time.
struct Source {
    Json json;
    std::filesystem::path file;
};

std::variant<Source, NoRelease, InvalidManifest> load(const std::filesystem::path& dir) {
    const auto file = dir / manifest_file_name;
    std::error_code ec;
    // Anything that is not a regular file, including a filesystem error held in ec, means no
    // release rather than a bad one.
    if (!std::filesystem::is_regular_file(file, ec)) return NoRelease{};
    const auto text = read_file(file, max_manifest_bytes);
    if (!text) return InvalidManifest{"cannot read " + file.string() + " (or it exceeds 1 MiB)"};
    // Parsing runs with exceptions off; text that fails to parse yields no object and is refused
    // by the next check.
    Json json = Json::parse(*text, nullptr, false);
    if (!json.is_object()) return InvalidManifest{file.string() + " is not a JSON object"};
    return Source{std::move(json), file};
}

std::variant<Json, InvalidManifest> platform_entry(const std::filesystem::path& dir,
                                                   const std::string& packages_url,
                                                   const std::string& platform, const Json& entry) {
    const auto invalid = [&](const std::string& why) {
        return InvalidManifest{"platform \"" + platform + "\": " + why};
    };
    if (!entry.is_object()) return invalid("must be an object with url and signature");
    // When optional_text gives no value, url and signature become empty text: an empty url is
    // neither absolute nor a package name and is refused, an empty signature is filled below or
    // fails looks_like_signature.
    auto url = optional_text(entry, "url").value_or("");
    auto signature = optional_text(entry, "signature").value_or("");
    if (!is_absolute_url(url)) {
        // is_package_name rules out '/' and a leading '.', so dir / url names a file directly
        // inside the directory.
        if (!is_package_name(url)) {
            return invalid("url must be http(s):// or the name of a package file");
        }
        std::error_code ec;
        if (!std::filesystem::is_regular_file(dir / url, ec)) {
            return invalid("no package " + url + " in the updates directory");
        }
        // A signature given in the entry wins over the .minisig file; a missing or over-4-KiB file
        // reads as empty and is refused.
        if (signature.empty()) {
            signature = read_file(dir / (url + ".minisig"), max_signature_bytes).value_or("");
            if (signature.empty()) return invalid("no signature and no " + url + ".minisig");
        }
        // packages_url is prepended as is, so it must end where a file name can follow:
        // "/updates/" and "app-1.2.zip" give "/updates/app-1.2.zip".
        url = packages_url + url;
    }
    // Absolute urls keep their given signature, which is checked here just like one read from a
    // file.
    if (!looks_like_signature(signature)) {
        return invalid("signature is not the text of a minisign signature file");
    }
    // Only url and signature are passed on; any other field of the entry is dropped.
    return Json{{"url", url}, {"signature", signature}};
}

}  // namespace

// "app-1.2.zip" passes, while ".hidden", "a/b" and the empty name fail. The cast to unsigned char
// keeps bytes above 0x7F valid arguments to std::isalnum.
bool is_package_name(const std::string& name) {
    return !name.empty() && name.size() <= max_package_name_length && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '.' || c == '_' || c == '+' || c == '-';
           });
}

ManifestResult read_manifest(const std::filesystem::path& dir, const std::string& packages_url) {
    auto loaded = load(dir);
    if (std::holds_alternative<NoRelease>(loaded)) return NoRelease{};
    if (auto* error = std::get_if<InvalidManifest>(&loaded)) return *error;
    // Here source is the parsed JSON (Source::json) and file its path.
    const auto& [source, file] = std::get<Source>(loaded);

    const auto version = optional_text(source, "version").value_or("");
    if (version.empty()) return InvalidManifest{"version must be a non-empty text"};
    // An absent notes becomes empty text; a present notes that is not text gives no value and is
    // refused next.
    const auto notes = source.contains("notes") ? optional_text(source, "notes") : "";
    if (!notes) return InvalidManifest{"notes must be a text"};
    const auto pub_date =
        source.contains("pub_date") ? optional_text(source, "pub_date") : modification_time(file);
    if (!pub_date || pub_date->empty()) return InvalidManifest{"pub_date must be a text"};
    const auto platforms = source.find("platforms");
    // An empty platforms object counts as invalid, not as a release for no platform.
    if (platforms == source.end() || !platforms->is_object() || platforms->empty()) {
        return InvalidManifest{"platforms must be an object with at least one platform"};
    }
    Json served_platforms = Json::object();
    // The first bad entry aborts the read, so clients never get a partial list of platforms.
    for (const auto& [platform, entry] : platforms->items()) {
        auto served = platform_entry(dir, packages_url, platform, entry);
        if (auto* error = std::get_if<InvalidManifest>(&served)) return *error;
        served_platforms[platform] = std::move(std::get<Json>(served));
    }
    return Json{{"version", version},
                {"notes", *notes},
                {"pub_date", *pub_date},
                {"platforms", std::move(served_platforms)}};
}

// Lenient where read_manifest is strict: a missing or invalid manifest gives an empty set, entries
// whose url is absolute or not a package name are skipped, and whether the files exist is not
// checked.
std::set<std::string> named_packages(const std::filesystem::path& dir) {
    std::set<std::string> names;
    auto loaded = load(dir);
    const auto* source = std::get_if<Source>(&loaded);
    if (!source) return names;
    const auto platforms = source->json.find("platforms");
    if (platforms == source->json.end() || !platforms->is_object()) return names;
    for (const auto& [platform, entry] : platforms->items()) {
        const auto url = entry.is_object() ? optional_text(entry, "url") : std::nullopt;
        if (url && is_package_name(*url)) names.insert(*url);
    }
    return names;
}

}  // namespace zephro::updates
