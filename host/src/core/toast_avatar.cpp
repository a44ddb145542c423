/*
 * Turns an avatar into a temporary image file for a notification. prepareToastImage gets the bytes
 * from avatarImage. That function decodes "data:image/" text with decodeAvatarDataUrl, or it
 * fetches an http(s) address once urlHost and isAvatarHostAllowed clear its host. The same
 * predicate goes to the getter, which asks it again before each connection. A file named from the
 * process id and the time is written, and only then are old files with the prefix removed.
 */
#include "core/toast_avatar.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <system_error>
#include <vector>

namespace zephro_lib {

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";

// All white space gives an empty view; otherwise last is at or after first.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

std::string asciiLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Gives -1 for a non-hex character; ipv4Number also rejects digits not below its base, so '8'
// fails in octal.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Hosts are compared after their percent escapes are decoded, as URL parsers do.
std::string percentDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    // A "%" followed by two hex digits, as in "a%2Eb", becomes one byte (giving "a.b") and i skips
    // both digits; other characters are copied.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
            hexDigit(text[i + 2]) >= 0) {
            decoded += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// One part of an IPv4 literal: decimal, octal with a leading 0, or hexadecimal after "0x".
std::optional<std::uint64_t> ipv4Number(std::string_view part) {
    // Octal needs a 0 and another character, so "0" stays decimal zero; "010" is 8, and "0x" alone
    // leaves an empty part, read as zero.
    int base = 10;
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        base = 16;
        part.remove_prefix(2);
    } else if (part.size() >= 2 && part[0] == '0') {
        base = 8;
        part.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (const char c : part) {
        const int digit = hexDigit(c);
        if (digit < 0 || digit >= base) return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so the value stays below 2^32 * 16 and never overflows 64
        // bits; anything above 2^32-1 is refused.
        if (value > 0xFFFFFFFFULL) return std::nullopt;
    }
    return value;
}

std::vector<std::string_view> dotSeparated(std::string_view host) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto dot = host.find('.');
        parts.push_back(host.substr(0, dot));
        if (dot == std::string_view::npos) break;
        host.remove_prefix(dot + 1);
    }
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();  // "127.0.0.1."
    return parts;
}

// A host whose last label is a number is an IPv4 literal to URL parsers and resolvers alike.
bool endsInNumber(const std::vector<std::string_view>& parts) {
    // parts is never empty, as dotSeparated pushes at least one part; "0x" with no digits also
    // counts as a number.
    const std::string_view last = parts.back();
    if (!last.empty() && std::all_of(last.begin(), last.end(),
                                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return true;
    }
    return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
           std::all_of(last.begin() + 2, last.end(), [](char c) { return hexDigit(c) >= 0; });
}

// The address of an IPv4 literal in any of the forms URL parsers accept; nothing when it is
// malformed (which no resolver would look up as a name either).
std::optional<std::uint32_t> ipv4Address(const std::vector<std::string_view>& parts) {
    // Each part but the last is one byte; the last fills the remaining bytes, so "127.1" is 127
    // then the 24-bit value 1, that is 127.0.0.1.
    if (parts.size() > 4) return std::nullopt;
    std::uint64_t address = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].empty()) return std::nullopt;
        const auto number = ipv4Number(parts[i]);
        if (!number) return std::nullopt;
        const bool last = i + 1 == parts.size();
        if (!last) {
            if (*number > 255) return std::nullopt;
            address = (address << 8) | *number;
        } else {
            const std::size_t remainingBytes = 4 - i;
            // With a single part, remainingBytes is 4 and the bound test is skipped, as ipv4Number
            // already caps the value at 2^32-1.
            if (remainingBytes < 4 && *number >= (1ULL << (8 * remainingBytes))) {
                return std::nullopt;
            }
            address = (address << (8 * remainingBytes)) | *number;
        }
    }
    return static_cast<std::uint32_t>(address);
}

bool isRefusedIpv4(std::uint32_t address) {
    const unsigned first = address >> 24;
    const unsigned second = (address >> 16) & 0xFF;
    return address == 0 || address == 0xFFFFFFFFU || first == 127 || first == 10 ||
           (first == 172 && second >= 16 && second <= 31) || (first == 192 && second == 168) ||
           (first == 169 && second == 254);
}

std::string imageExtensionOfSubtype(std::string_view subtype) {
    if (subtype == "jpeg") return "jpg";
    // Anything other than jpeg or a gif or webp prefix, such as "svg+xml", is saved as png.
    if (subtype.starts_with("gif")) return "gif";
    if (subtype.starts_with("webp")) return "webp";
    return "png";
}

std::optional<std::string> decodeStrictBase64(std::string_view text) {
    // Four characters hold at most three bytes, so this size fits any valid payload;
    // sodium_base642bin fails when its output would not fit.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    const int failed = sodium_base642bin(
        reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
        /*ignore=*/nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL);
    // end must reach the end of the text, so trailing characters or white space inside the payload
    // make the decoding fail.
    if (failed != 0 || end != text.data() + text.size()) return std::nullopt;
    bytes.resize(length);
    return bytes;
}

std::optional<AvatarImage> fetchWebAvatar(std::string_view url, HttpGetter& http) {
    if (!isAvatarHostAllowed(urlHost(url))) return std::nullopt;
    const auto reply = http.get(std::string(url), kAvatarFetchLimit, isAvatarHostAllowed);
    // Only a final 2xx status gives an image; the body's format is not checked, and the extension
    // comes from the URL.
    if (!reply || reply->status < 200 || reply->status > 299) return std::nullopt;
    return AvatarImage{reply->body, webAvatarExtension(url)};
}

std::optional<AvatarImage> avatarImage(std::string_view avatar, HttpGetter& http) {
    if (avatar.size() < 7) return std::nullopt;
    if (avatar.size() > 10 && avatar.starts_with("data:image/")) {
        return decodeAvatarDataUrl(avatar);
    }
    if (avatar.starts_with("http://") || avatar.starts_with("https://")) {
        return fetchWebAvatar(avatar, http);
    }
    return std::nullopt;
}

bool writeWholeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return !file.fail();
}

}  // namespace

std::optional<AvatarImage> decodeAvatarDataUrl(std::string_view text) {
    constexpr std::string_view kScheme = "data:image/";
    constexpr std::string_view kMarker = ";base64,";
    if (!text.starts_with(kScheme)) return std::nullopt;
    text.remove_prefix(kScheme.size());
    const auto marker = text.find(kMarker);
    if (marker == std::string_view::npos) return std::nullopt;
    auto bytes = decodeStrictBase64(trimmed(text.substr(marker + kMarker.size())));
    if (!bytes) return std::nullopt;
    // The subtype runs up to the first ";base64,", so "png;x=1" stays whole and falls to png.
    return AvatarImage{std::move(*bytes), imageExtensionOfSubtype(text.substr(0, marker))};
}

bool isAvatarHostAllowed(std::string_view host) {
    // Trimmed and lower-cased first, so " LocalHost. " is refused like "localhost".
    const std::string name = asciiLower(trimmed(host));
    // IPv6 literals, with their brackets as in URLs or without as URL parsers hand them out.
    if (name.empty() || name.starts_with('[') || name.find(':') != std::string::npos) return false;
    if (name == "localhost" || name == "localhost." || name.ends_with(".localhost") ||
        name.ends_with(".localhost.")) {
        return false;
    }
    const auto parts = dotSeparated(name);
    // A host not ending in a number, such as "example.com", is a name and is allowed.
    if (!endsInNumber(parts)) return true;
    const auto address = ipv4Address(parts);
    // A numeric host that ipv4Address cannot read, such as one with five parts, is refused as
    // well.
    return address && !isRefusedIpv4(*address);
}

std::string urlHost(std::string_view url) {
    const auto start = url.find("//");
    if (start == std::string_view::npos) return {};
    std::string_view authority = url.substr(start + 2);
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    // The last "@" counts, so "a@b@host" yields "host".
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host;
    if (authority.starts_with('[')) {
        // For "[::1]:80" the host is "[::1]"; without "]", find gives npos, npos + 1 wraps to 0
        // and the host is empty.
        host = authority.substr(0, authority.find(']') + 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    // Decoding comes before trimming and lowering, so escaped spaces and capitals are treated like
    // plain ones.
    return asciiLower(trimmed(percentDecoded(host)));
}

std::string webAvatarExtension(std::string_view url) {
    const auto dot = url.rfind('.');
    if (dot == std::string_view::npos) return "png";
    std::string_view candidate = url.substr(dot + 1);
    candidate = candidate.substr(0, candidate.find_first_of("/?"));
    static constexpr std::array<std::string_view, 6> kKnown = {"jpeg", "webp", "png",
                                                               "jpg",  "gif",  "bmp"};
    if (std::find(kKnown.begin(), kKnown.end(), candidate) != kKnown.end()) {
        return std::string(candidate);
    }
    return "png";
}

std::string toastImageFileName(std::uint64_t processId, std::chrono::milliseconds sinceEpoch,
                               std::string_view extension) {
    // Process 42 at 5000 ms with "png" gives "zephro-toast-42-5000.png".
    return std::string(kToastImagePrefix) + std::to_string(processId) + "-" +
           std::to_string(sinceEpoch.count()) + "." + std::string(extension);
}

std::optional<std::filesystem::path> prepareToastImage(std::string_view avatar, HttpGetter& http,
                                                       const ToastImageContext& context) {
    const auto image = avatarImage(avatar, http);
    if (!image || image->bytes.empty()) return std::nullopt;

    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(context.now.time_since_epoch());
    if (sinceEpoch.count() < 0) return std::nullopt;
    const std::filesystem::path path =
        context.directory / toastImageFileName(context.processId, sinceEpoch, image->extension);
    if (!writeWholeFile(path, image->bytes)) return std::nullopt;

    removeStaleToastImages(context.directory, path, context.now);
    return path;
}

void removeStaleToastImages(const std::filesystem::path& directory,
                            const std::filesystem::path& keep,
                            std::chrono::system_clock::time_point now) {
    std::error_code error;
    // The error_code overloads end the loop on an unreadable directory instead of throwing.
    for (auto entry = std::filesystem::directory_iterator(directory, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() <= 12 || !name.starts_with(kToastImagePrefix) || entry->path() == keep) {
            continue;
        }
        std::error_code entryError;
        const auto modified = entry->last_write_time(entryError);
        if (entryError) continue;
        // file_clock::to_sys puts the modification time on the system clock; a file 3601 s old is
        // removed, while one exactly 3600 s old is kept.
        if (now - std::chrono::file_clock::to_sys(modified) > kToastImageLifetime) {
            std::filesystem::remove(entry->path(), entryError);
        }
    }
}

}  // namespace zephro_lib
