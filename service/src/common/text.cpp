/*
 * Text helpers for UTF-8 from clients: validation, length in code points, trimming, case folding,
 * NFC normalisation, checks for hidden or visible characters, percent decoding and HTML escaping.
 * A hand-written decoder, next_code_point, is used by validation, by the simple fold_case and by
 * the per-code-point checks. The ICU-based nfc and fold_case_full check validity first and return
 * the input unchanged when the text is invalid or ICU reports a failure.
 */
#include "common/text.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace zephro {

namespace {

// Only ASCII whitespace; trim leaves Unicode spaces in place.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes one code point at text[i]; advances i. Returns -1 on malformed input.
std::int32_t next_code_point(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    std::int32_t cp = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        // Stray continuation bytes (0x80..0xBF) and leads of 0xF8 or more match no pattern and
        // count as malformed.
        return -1;
    }
    // The last continuation byte, at i + extra, must lie inside the text.
    if (i + extra >= text.size()) return -1;
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr std::int32_t min_for_length[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (C0 80 decodes to 0, below the two-byte minimum of 0x80), values past
    // U+10FFFF and UTF-16 surrogates.
    if (cp < min_for_length[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    i += extra + 1;
    return cp;
}

// Expects a valid code point, such as next_code_point returns; the number of bytes written follows
// from its size.
void append_utf8(std::string& out, std::int32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Lowers by fixed offsets for ASCII, Latin-1 capitals except the multiplication sign 0xD7, Greek
// capitals except 0x3A2, and Cyrillic capitals; for example, Ё (0x401) + 80 gives ё (0x451). Every
// other code point comes back unchanged.
std::int32_t lower_code_point(std::int32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 32;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;     // Latin-1
    if (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2) return cp + 32;  // Greek
    if (cp >= 0x410 && cp <= 0x42F) return cp + 32;                 // Cyrillic А-Я
    if (cp >= 0x400 && cp <= 0x40F) return cp + 80;                 // Cyrillic Ѐ-Џ (Ё)
    return cp;
}

}  // namespace

// Returns a view into the caller's buffer, so it must not outlive that text.
std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (next_code_point(text, i) < 0) return false;
    }
    return true;
}

// Counts the bytes that are not continuation bytes (10xxxxxx); for valid UTF-8 that is the number
// of code points, but the text is not validated here.
std::size_t utf8_length(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string fold_case(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const std::int32_t cp = next_code_point(text, i);
        // An undecodable byte is copied as it is and decoding resumes at the next byte, so invalid
        // input still produces output.
        if (cp < 0) {
            out += text[start];
            i = start + 1;
            continue;
        }
        append_utf8(out, lower_code_point(cp));
    }
    return out;
}

namespace {

constexpr UChar32 zero_width_joiner = 0x200D;

// Calls fn for each code point of valid UTF-8; false for invalid text.
template <typename Fn>
bool each_code_point(std::string_view text, Fn&& fn) {
    for (std::size_t i = 0; i < text.size();) {
        const std::int32_t cp = next_code_point(text, i);
        if (cp < 0) return false;
        fn(static_cast<UChar32>(cp));
    }
    return true;
}

}  // namespace

std::string nfc(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = unorm2_getNFCInstance(&status);
    // Invalid UTF-8 or an ICU failure returns the text unchanged, here and after each later step.
    if (U_FAILURE(status) || !is_valid_utf8(text)) return std::string(text);
    // UTF-8 never needs more UTF-16 units than it has bytes, so size + 1 is enough.
    std::vector<UChar> utf16(text.size() + 1);
    int32_t length = 0;
    u_strFromUTF8(utf16.data(), static_cast<int32_t>(utf16.size()), &length, text.data(),
                  static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) return std::string(text);
    // Composition never lengthens by more than a factor of three.
    std::vector<UChar> composed(static_cast<std::size_t>(length) * 3 + 1);
    const int32_t composed_length =
        unorm2_normalize(normalizer, utf16.data(), length, composed.data(),
                         static_cast<int32_t>(composed.size()), &status);
    if (U_FAILURE(status)) return std::string(text);
    // Each UTF-16 unit becomes at most three UTF-8 bytes.
    std::string out(static_cast<std::size_t>(composed_length) * 3 + 1, '\0');
    int32_t out_length = 0;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &out_length, composed.data(),
                composed_length, &status);
    if (U_FAILURE(status)) return std::string(text);
    out.resize(static_cast<std::size_t>(out_length));
    return out;
}

std::string fold_case_full(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(
        ucasemap_open(nullptr, U_FOLD_CASE_DEFAULT, &status), &ucasemap_close);
    if (U_FAILURE(status) || !is_valid_utf8(text)) return std::string(text);
    // Full folding can make text longer (ß folds to ss), hence the threefold buffer.
    std::string out(text.size() * 3 + 1, '\0');
    const int32_t length =
        ucasemap_utf8FoldCase(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                              static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) return std::string(text);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

bool has_hidden_characters(std::string_view text) {
    bool hidden = false;
    each_code_point(text, [&](UChar32 cp) {
        const auto type = u_charType(cp);
        // Flags control characters and format characters such as zero-width spaces and direction
        // marks, except the zero-width joiner used inside emoji sequences.
        if (type == U_CONTROL_CHAR || (type == U_FORMAT_CHAR && cp != zero_width_joiner)) {
            hidden = true;
        }
    });
    return hidden;
}

bool has_visible_characters(std::string_view text) {
    bool visible = false;
    each_code_point(text, [&](UChar32 cp) {
        // Whitespace and format characters, the joiner included, are not visible, so text made
        // only of spaces or joiners has no visible character.
        if (!u_isUWhiteSpace(cp) && u_charType(cp) != U_FORMAT_CHAR && cp != zero_width_joiner) {
            visible = true;
        }
    });
    return visible;
}

std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // A % needs two more characters after it: "%4" at the end fails, while "%41" gives
            // "A".
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (c == '+' && plus_is_space) {
            out += ' ';
        } else {
            out += c;
        }
    }
    // The decoded bytes must be valid UTF-8, so "%C3" on its own is refused.
    if (!is_valid_utf8(out)) return std::nullopt;
    return out;
}

// Escapes the five characters that matter in HTML text and in quoted attribute values, copying
// every other byte unchanged.
std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace zephro
