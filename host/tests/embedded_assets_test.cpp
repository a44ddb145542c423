/*
 * Checks how request paths become asset keys, how AssetCatalog picks the asset served for a key,
 * and how a Brotli-packed asset is expanded. A key is the path without its leading slash,
 * percent-decoded. Any path with a dot segment, backslash, NUL or malformed escape is refused
 * after decoding. Keys that match nothing are answered with index.html, e.g. channels/42.
 */
#include "core/embedded_assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using zephro_lib::AssetCatalog;
using zephro_lib::assetKeyFromUrlPath;
using zephro_lib::EmbeddedAsset;

struct KeyCase {
    const char* path;
    std::optional<std::string> key;
};

TEST(AssetKeyFromUrlPath, AcceptsPlainPathsAndRefusesTraversal) {
    // Decoding comes before the traversal check, so %2e%2e, %2f and %5c are caught just like their
    // plain forms; a single dot segment is refused as well.
    const KeyCase cases[] = {
        {"/", ""},
        {"/index.html", "index.html"},
        {"/assets/index-1a2b.js", "assets/index-1a2b.js"},
        {"/settings", "settings"},
        {"/a%20b.png", "a b.png"},
        {"/fonts/", "fonts/"},
        {"/..", std::nullopt},
        {"/../etc/passwd", std::nullopt},
        {"/assets/../index.html", std::nullopt},
        {"/assets/./index.js", std::nullopt},
        {"/%2e%2e/etc/passwd", std::nullopt},
        {"/%2E%2E/etc/passwd", std::nullopt},
        {"/.%2e/etc/passwd", std::nullopt},
        {"/assets/%2e%2e%2fsecret", std::nullopt},
        {"/..%5c..%5cwindows", std::nullopt},
        {"/a\\b", std::nullopt},
        {"/a%00.html", std::nullopt},
        {"/bad%zzescape", std::nullopt},
        {"/cut%2", std::nullopt},
        {"relative/path", std::nullopt},
        {"", std::nullopt},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(assetKeyFromUrlPath(c.path), c.key) << c.path;
    }
}

// The catalog tests vary only the path; type, bytes and length are fixed.
EmbeddedAsset named(std::string_view path) { return {path, "text/html", {}, 0}; }

TEST(AssetCatalog, ResolvesExactThenHtmlThenIndex) {
    // Lookup order is exact key, then key plus ".html", then index.html; "assets/app" shows that
    // no ".js" form is tried.
    const std::vector<EmbeddedAsset> assets = {named("index.html"), named("about.html"),
                                               named("assets/app.js"), named("about")};
    const AssetCatalog catalog(assets);
    const struct {
        const char* key;
        const char* servedPath;
    } cases[] = {
        {"assets/app.js", "assets/app.js"},
        {"about", "about"},  // an exact match wins over the ".html" form
        {"index.html", "index.html"},
        {"about.html", "about.html"},
        {"", "index.html"},
        {"channels/42", "index.html"},
        {"assets/missing.js", "index.html"},
        {"assets/app", "index.html"},
    };
    for (const auto& c : cases) {
        const EmbeddedAsset* asset = catalog.resolve(c.key);
        ASSERT_NE(asset, nullptr) << c.key;
        EXPECT_EQ(asset->path, c.servedPath) << c.key;
    }

    // Without an index.html, a key matching nothing resolves to null.
    const std::vector<EmbeddedAsset> pagesOnly = {named("about.html")};
    EXPECT_EQ(AssetCatalog(pagesOnly).resolve("about")->path, "about.html");
    EXPECT_EQ(AssetCatalog(pagesOnly).resolve("missing"), nullptr);
}

std::vector<std::uint8_t> brotli(const std::string& text) {
    // Sized to the encoder's worst-case bound, then shrunk to the bytes actually written.
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    std::size_t size = out.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                          reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
    out.resize(size);
    return out;
}

TEST(DecompressAsset, RestoresTheBytesAndRejectsDamagedData) {
    const std::string text = "<!doctype html><title>Zephro</title>";
    const std::vector<std::uint8_t> packed = brotli(text);
    // The last field is the expected unpacked length; a cut stream and a length one byte too large
    // both give nullopt.
    EXPECT_EQ(zephro_lib::decompressAsset({"index.html", "text/html", packed, text.size()}), text);

    const std::vector<std::uint8_t> cut(packed.begin(), packed.begin() + packed.size() / 2);
    EXPECT_EQ(zephro_lib::decompressAsset({"index.html", "text/html", cut, text.size()}),
              std::nullopt);
    EXPECT_EQ(zephro_lib::decompressAsset({"index.html", "text/html", packed, text.size() + 1}),
              std::nullopt);
}

}  // namespace
