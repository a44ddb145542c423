#pragma once

#include <array>
#include <istream>
#include <optional>
#include <string_view>

// Minisign signatures (Ed25519) as release packages carry them. A signature file has four
// lines: an untrusted comment; Base64 of the algorithm ("Ed" signs the file itself, "ED" its
// BLAKE2b-512 hash), the signer's key id and the signature; "trusted comment: " with a text;
// and Base64 of the global signature over the signature and that text.
namespace zephro_lib::updates {

struct MinisignKey {
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 32> publicKey{};
};

// The key of a public-key file's text (an untrusted comment line, then the key line).
std::optional<MinisignKey> parseMinisignPublicKey(std::string_view fileText);

// The key of the build setting: the Base64 of the whole public-key file.
std::optional<MinisignKey> decodeSigningKeySetting(std::string_view base64OfFile);

enum class SignatureCheck {
    Verified,
    Malformed,          // not the text of a signature file
    UnknownAlgorithm,   // neither "Ed" nor "ED"
    OtherKey,           // signed by a key with another id
    BadSignature,       // the content does not match the signature
    BadTrustedComment,  // the trusted comment was altered or signed by another key
    Unreadable,         // the content could not be read to its end
};

// Checks `content`, read to its end, against a signature file's text and the trusted key.
SignatureCheck verifyMinisign(std::istream& content, std::string_view signatureText,
                              const MinisignKey& key);

}  // namespace zephro_lib::updates
