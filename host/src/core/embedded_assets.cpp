/*
 * Turns request paths into asset keys, looks keys up in the packed asset table with page and index
 * fallbacks, and decompresses a found asset's Brotli data into its original bytes.
 */
#include "core/embedded_assets.h"

#include <brotli/decode.h>

namespace zephro_lib {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes %XX escapes in either case; a '%' with fewer than two characters after it, e.g. "a%4",
// or a non-hex digit rejects the whole path.
std::optional<std::string> percentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

}  // namespace

std::optional<std::string> assetKeyFromUrlPath(std::string_view encodedPath) {
    if (!encodedPath.starts_with('/')) {
        return std::nullopt;
    }
    std::optional<std::string> key = percentDecode(encodedPath.substr(1));
    // The checks run after decoding, so "%2e%2e" and "a%2F..%2Fb" reach the segment loop as ".."
    // and are refused.
    if (!key || key->find('\0') != std::string::npos || key->find('\\') != std::string::npos) {
        return std::nullopt;
    }
    std::string_view rest = *key;
    while (true) {
        const auto slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        // Empty segments, as in "a//b" or a trailing slash, pass; only exact "." and ".." are
        // refused.
        if (segment == "." || segment == "..") {
            return std::nullopt;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(slash + 1);
    }
    return key;
}

AssetCatalog::AssetCatalog(std::span<const EmbeddedAsset> assets) {
    for (const EmbeddedAsset& asset : assets) {
        // The map holds pointers and views into the span's entries, so that data must outlive the
        // catalog; emplace keeps the first entry when a path repeats.
        byPath_.emplace(asset.path, &asset);
    }
}

const EmbeddedAsset* AssetCatalog::find(std::string_view key) const {
    const auto found = byPath_.find(key);
    return found == byPath_.end() ? nullptr : found->second;
}

// Example: key "rooms/42" tries "rooms/42", then "rooms/42.html", then "index.html".
const EmbeddedAsset* AssetCatalog::resolve(std::string_view key) const {
    if (const EmbeddedAsset* exact = find(key)) {
        return exact;
    }
    if (const EmbeddedAsset* page = find(std::string(key) + ".html")) {
        return page;
    }
    return find("index.html");
}

std::optional<std::string> decompressAsset(const EmbeddedAsset& asset) {
    // The buffer is sized to the recorded size, so longer output makes the decoder fail and
    // shorter output fails the size check.
    std::string bytes(asset.size, '\0');
    std::size_t decodedSize = bytes.size();
    const auto result =
        BrotliDecoderDecompress(asset.brotli.size(), asset.brotli.data(), &decodedSize,
                                reinterpret_cast<std::uint8_t*>(bytes.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != asset.size) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace zephro_lib
