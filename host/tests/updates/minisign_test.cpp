/*
 * Tests the updater's minisign checks against keys and signatures made by the real minisign tool.
 * verifyMinisign must return Verified only for the trusted key's signature on the unchanged
 * package, and a distinct SignatureCheck value for each kind of wrong signature.
 * parseMinisignPublicKey and decodeSigningKeySetting must get the same key, one from the .pub file
 * and one from that file in base64. The fixture runs the tool in the scratch folder from
 * ScratchFolderTest. withSignatureBytes makes forged signatures by editing the decoded signature
 * bytes and encoding them again.
 */
#include <sodium.h>

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "core/updates/minisign.h"
#include "scratch_folder.h"

namespace {

// Key pairs and signatures made by the minisign tool itself, in a temporary folder.
class MinisignTool : public ScratchFolderTest {
protected:
    // Every file the fixture makes or reads lives in this test's scratch folder.
    std::filesystem::path path(const std::string& name) const { return scratch() / name; }
    // A new key pair: `name`.pub and `name`.key.
    void generateKey(const std::string& name) const {
        run("minisign -G -W -f -p " + quoted(path(name + ".pub")) + " -s " +
            quoted(path(name + ".key")));
    }

    // The text of `file`'s signature by key `name`, pre-hashed unless `legacy`.
    std::string sign(const std::filesystem::path& file, const std::string& name,
                     bool legacy = false) const {
        // Each sign call overwrites this one file, so read returns only the latest signature.
        const auto signature = path("signature.minisig");
        run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " +
            quoted(path(name + ".key")) + " -x " + quoted(signature) + " -t 'zephro 0.7.23' -m " +
            quoted(file));
        return read(signature);
    }

private:
    static std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

    static void run(const std::string& command) {
        ASSERT_EQ(std::system((command + " >/dev/null").c_str()), 0) << command;
    }
};

using namespace zephro_lib::updates;

// Re-encodes the signature line of a signature file after `change` edits its bytes
// (algorithm 0–1, key id 2–9, signature 10–73).
template <typename Change>
std::string withSignatureBytes(const std::string& signatureFile, Change change) {
    // Keeps the first line (the untrusted comment) and the lines after the second verbatim. Only
    // the second line, the base64 signature blob, is decoded, changed and encoded again.
    std::istringstream lines(signatureFile);
    std::string comment, blob, rest, line;
    std::getline(lines, comment);
    std::getline(lines, blob);
    while (std::getline(lines, line)) rest += line + "\n";
    // 74 bytes: 2 for the algorithm, 8 for the key id and 64 for the signature.
    unsigned char bytes[74];
    std::size_t length = 0;
    // Decoding has to succeed. On failure only an EXPECT fails, and the change still runs on the
    // bytes.
    EXPECT_EQ(sodium_base642bin(bytes, sizeof bytes, blob.data(), blob.size(), nullptr, &length,
                                nullptr, sodium_base64_VARIANT_ORIGINAL),
              0);
    change(bytes);
    // The macro's size includes room for the terminating zero that sodium_bin2base64 writes.
    char encoded[sodium_base64_ENCODED_LEN(74, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(encoded, sizeof encoded, bytes, sizeof bytes, sodium_base64_VARIANT_ORIGINAL);
    return comment + "\n" + encoded + "\n" + rest;
}

TEST_F(MinisignTool, VerifiesOnlyThePackageTheTrustedKeySigned) {
    generateKey("trusted");
    generateKey("other");
    const auto package = path("zephro.tar.gz");
    // The 200000 bytes of 'z' make the package larger than a trivial file. The flipped byte below
    // lands inside that run.
    write(package, std::string(200000, 'z') + "the package");
    const auto key = parseMinisignPublicKey(read(path("trusted.pub")));
    ASSERT_TRUE(key);

    const std::string hashed = sign(package, "trusted");
    const std::string legacy = sign(package, "trusted", true);
    const std::string byOther = sign(package, "other");
    std::string alteredComment = hashed;
    // 13 is the length of the text being replaced, and the new text has the same length, so only
    // its content differs from what the global signature covers.
    alteredComment.replace(alteredComment.find("zephro 0.7.23"), 13, "zephro 9.9.99");
    std::string flipped = read(package);
    // XOR with 1 flips the lowest bit of one byte, leaving the length unchanged.
    flipped[1000] ^= 1;

    const struct {
        const char* name;
        std::string content;
        std::string signature;
        SignatureCheck expected;
    } cases[] = {
        {"pre-hashed", read(package), hashed, SignatureCheck::Verified},
        {"legacy", read(package), legacy, SignatureCheck::Verified},
        {"a flipped byte, pre-hashed", flipped, hashed, SignatureCheck::BadSignature},
        {"a flipped byte, legacy", flipped, legacy, SignatureCheck::BadSignature},
        {"another key", read(package), byOther, SignatureCheck::OtherKey},
        {"another key under the trusted key's id", read(package),
         withSignatureBytes(
             byOther,
             [&](unsigned char* b) { std::copy(key->keyId.begin(), key->keyId.end(), b + 2); }),
         SignatureCheck::BadSignature},
        {"a wrong key id", read(package),
         withSignatureBytes(hashed, [](unsigned char* b) { b[5] ^= 0x40; }),
         SignatureCheck::OtherKey},
        {"an unknown algorithm", read(package),
         withSignatureBytes(hashed, [](unsigned char* b) { b[1] = 'X'; }),
         SignatureCheck::UnknownAlgorithm},
        {"an altered trusted comment", read(package), alteredComment,
         SignatureCheck::BadTrustedComment},
        {"not a signature", read(package), "untrusted comment: x\nnot base64\n",
         SignatureCheck::Malformed},
    };
    for (const auto& c : cases) {
        // verifyMinisign reads the content as a stream.
        std::istringstream content(c.content);
        EXPECT_EQ(verifyMinisign(content, c.signature, *key), c.expected) << c.name;
    }
}

TEST_F(MinisignTool, ReadsTheKeyFromItsFileAndFromTheBuildSetting) {
    generateKey("trusted");
    const std::string file = read(path("trusted.pub"));
    const auto key = parseMinisignPublicKey(file);
    ASSERT_TRUE(key);

    // The key id the file's comment names is the 8 bytes read little-endian, in upper hex without
    // leading zeros (minisign prints it so: one key in 16 has a 15-digit id).
    std::uint64_t idValue = 0;
    // keyId[7] ends up as the most significant byte. For example, keyId[0] = 0x01 with all other
    // bytes zero gives 1, printed as "1".
    for (int i = 7; i >= 0; --i) idValue = idValue << 8 | key->keyId[i];
    char id[17];
    // PRIX64 prints upper-case hex with no leading zeros, so the string length depends on the key.
    std::snprintf(id, sizeof id, "%" PRIX64, idValue);
    EXPECT_NE(file.find(std::string("public key ") + id + "\n"), std::string::npos) << file;

    // Sized for up to 512 bytes of input, which is more than the .pub file needs.
    char setting[sodium_base64_ENCODED_LEN(512, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(setting, sizeof setting, reinterpret_cast<const unsigned char*>(file.data()),
                      file.size(), sodium_base64_VARIANT_ORIGINAL);
    // 152 characters for the usual 16-digit id; a shorter id can make it 148.
    if (std::strlen(id) == 16) EXPECT_EQ(std::string(setting).size(), 152u);
    const auto fromSetting = decodeSigningKeySetting(setting);
    ASSERT_TRUE(fromSetting);
    EXPECT_EQ(fromSetting->publicKey, key->publicKey);
    EXPECT_EQ(fromSetting->keyId, key->keyId);

    // Each of the three settings must be rejected with nullopt rather than give a key.
    for (const char* bad : {"", "not base64!", "dW50cnVzdGVkIGNvbW1lbnQ6IHgKUldRPQo="}) {
        EXPECT_EQ(decodeSigningKeySetting(bad), std::nullopt) << bad;
    }
}

}  // namespace
