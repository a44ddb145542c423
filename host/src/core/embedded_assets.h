#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zephro_lib {

// One file of the interface build, packed into the executable.
struct EmbeddedAsset {
    std::string_view path;  // relative to the build's root, "/"-separated, e.g. "assets/index.js"
    std::string_view mimeType;
    std::span<const std::uint8_t> brotli;
    std::size_t size;  // before compression
};

// The table the packer generates for this build.
std::span<const EmbeddedAsset> embeddedAssets();

// The asset key named by a request's URL path (still percent-encoded), or nothing when the
// path is not acceptable: not absolute, a broken escape, an encoded NUL or backslash, or a "."
// or ".." segment. Keys never reach the file system; this keeps lookups to plain names.
std::optional<std::string> assetKeyFromUrlPath(std::string_view encodedPath);

class AssetCatalog {
public:
    explicit AssetCatalog(std::span<const EmbeddedAsset> assets);

    // The key's file, else the key + ".html", else "index.html"; null only without an index.
    const EmbeddedAsset* resolve(std::string_view key) const;

private:
    const EmbeddedAsset* find(std::string_view key) const;

    std::unordered_map<std::string_view, const EmbeddedAsset*> byPath_;
};

// The original bytes of an asset, or nothing when its data is damaged.
std::optional<std::string> decompressAsset(const EmbeddedAsset& asset);

}  // namespace zephro_lib
