/*
 * Reads minisign key and signature files and checks content against them. verifyMinisign parses
 * the signature text and requires its algorithm tag and key id to fit the key. It then checks the
 * Ed25519 signature over the streamed BLAKE2b hash or the whole content, and after that the global
 * signature over that signature and the trusted comment. The first failing step decides the
 * result.
 */
#include "core/updates/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zephro_lib::updates {

namespace {

constexpr std::string_view kTrustedCommentPrefix = "trusted comment: ";
// Two algorithm bytes, an eight-byte key id and the 64-byte signature make 74 bytes; a key blob
// has the 32-byte public key instead, for 42 bytes.
constexpr std::size_t kSignatureBlobSize = 2 + 8 + crypto_sign_BYTES;
constexpr std::size_t kKeyBlobSize = 2 + 8 + crypto_sign_PUBLICKEYBYTES;

// Base64 (standard alphabet, padded) decoding to exactly `size` bytes.
std::optional<std::vector<unsigned char>> decodeBase64(std::string_view text, std::size_t size) {
    if (sodium_init() < 0) return std::nullopt;
    // One spare byte lets input one byte too long decode and then fail the length check; longer
    // input fails inside sodium_base642bin.
    std::vector<unsigned char> bytes(size + 1);
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                          &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size() || length != size) {
        return std::nullopt;
    }
    bytes.resize(size);
    return bytes;
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        // Splits on "\n" and drops one "\r" per line, so CRLF files read alike; a final newline
        // adds no empty line, but blank lines inside are kept.
        const auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        result.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return result;
}

struct SignatureFile {
    std::vector<unsigned char> blob;  // algorithm, key id, signature
    std::string_view trustedComment;
    std::vector<unsigned char> globalSignature;
};

std::optional<SignatureFile> parseSignature(std::string_view text) {
    const auto parts = lines(text);
    // Line positions are fixed and lines after the fourth are ignored, so a leading blank line
    // makes the file malformed.
    if (parts.size() < 4 || !parts[0].starts_with("untrusted comment:") ||
        !parts[2].starts_with(kTrustedCommentPrefix)) {
        return std::nullopt;
    }
    auto blob = decodeBase64(parts[1], kSignatureBlobSize);
    auto global = decodeBase64(parts[3], crypto_sign_BYTES);
    if (!blob || !global) return std::nullopt;
    // trustedComment is a view into signatureText and is valid only while the caller's text lives.
    return SignatureFile{std::move(*blob), parts[2].substr(kTrustedCommentPrefix.size()),
                         std::move(*global)};
}

bool verifyDetached(const unsigned char* signature, const unsigned char* message,
                    std::size_t length, const MinisignKey& key) {
    return crypto_sign_verify_detached(signature, message, length, key.publicKey.data()) == 0;
}

}  // namespace

std::optional<MinisignKey> parseMinisignPublicKey(std::string_view fileText) {
    const auto parts = lines(fileText);
    if (parts.size() < 2 || !parts[0].starts_with("untrusted comment:")) return std::nullopt;
    const auto blob = decodeBase64(parts[1], kKeyBlobSize);
    // Keys must carry the "Ed" tag; bytes 2 to 9 are the key id, and bytes 10 to 41 the public
    // key.
    if (!blob || (*blob)[0] != 'E' || (*blob)[1] != 'd') return std::nullopt;
    MinisignKey key;
    std::copy_n(blob->begin() + 2, key.keyId.size(), key.keyId.begin());
    std::copy_n(blob->begin() + 10, key.publicKey.size(), key.publicKey.begin());
    return key;
}

std::optional<MinisignKey> decodeSigningKeySetting(std::string_view base64OfFile) {
    // The file is two short lines; anything much longer is not one.
    constexpr std::size_t kMaxFileSize = 512;
    // 512 bytes take at most 684 Base64 characters; the bound 512 * 4 / 3 + 4 = 686 refuses longer
    // text before decoding into the 512-byte buffer.
    if (sodium_init() < 0 || base64OfFile.size() > kMaxFileSize * 4 / 3 + 4) return std::nullopt;
    std::string file(kMaxFileSize, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(file.data()), file.size(),
                          base64OfFile.data(), base64OfFile.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != base64OfFile.data() + base64OfFile.size()) {
        return std::nullopt;
    }
    file.resize(length);
    return parseMinisignPublicKey(file);
}

SignatureCheck verifyMinisign(std::istream& content, std::string_view signatureText,
                              const MinisignKey& key) {
    if (sodium_init() < 0) return SignatureCheck::Unreadable;
    const auto signature = parseSignature(signatureText);
    if (!signature) return SignatureCheck::Malformed;
    const unsigned char* blob = signature->blob.data();
    // Tags are case sensitive: "ED" hashes the content while streaming it, and "Ed" keeps all of
    // it.
    const bool hashed = blob[0] == 'E' && blob[1] == 'D';
    const bool legacy = blob[0] == 'E' && blob[1] == 'd';
    if (!hashed && !legacy) return SignatureCheck::UnknownAlgorithm;
    if (!std::equal(key.keyId.begin(), key.keyId.end(), blob + 2)) return SignatureCheck::OtherKey;
    const unsigned char* ed25519 = blob + 10;

    // "ED" signs the hash, streamed; "Ed" signs the whole content, which must be held at once.
    std::vector<char> buffer(1 << 16);
    crypto_generichash_state hash;
    crypto_generichash_init(&hash, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::string whole;
    // The last short read sets eofbit and failbit, so the loop ends after handling the gcount
    // bytes it still got.
    while (content) {
        content.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto count = static_cast<std::size_t>(content.gcount());
        if (hashed) {
            crypto_generichash_update(&hash, reinterpret_cast<unsigned char*>(buffer.data()),
                                      count);
        } else {
            whole.append(buffer.data(), count);
        }
    }
    // Only leaving the loop at end of file counts as read; a stream that failed otherwise or went
    // bad is Unreadable.
    if (!content.eof() || content.bad()) return SignatureCheck::Unreadable;

    bool matches = false;
    if (hashed) {
        std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
        crypto_generichash_final(&hash, digest.data(), digest.size());
        matches = verifyDetached(ed25519, digest.data(), digest.size(), key);
    } else {
        matches = verifyDetached(ed25519, reinterpret_cast<const unsigned char*>(whole.data()),
                                 whole.size(), key);
    }
    if (!matches) return SignatureCheck::BadSignature;

    // The global signature covers the 64 signature bytes followed by the comment text without its
    // "trusted comment: " prefix.
    std::vector<unsigned char> global(ed25519, ed25519 + crypto_sign_BYTES);
    global.insert(global.end(), signature->trustedComment.begin(), signature->trustedComment.end());
    if (!verifyDetached(signature->globalSignature.data(), global.data(), global.size(), key)) {
        return SignatureCheck::BadTrustedComment;
    }
    return SignatureCheck::Verified;
}

}  // namespace zephro_lib::updates
