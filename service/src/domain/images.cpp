/*
 * Turns pictures supplied by users into values that may be stored and sent. Inline data addresses
 * are decoded, checked against their claimed type's leading bytes and the size limit, saved in the
 * images table under a hash of their bytes and replaced by an address below this node. Other
 * addresses pass only when they are plain and point at a service node or an allowed https origin.
 * move_inline_images reuses the same decoding and storing to convert pictures already kept inline
 * in the users and servers tables.
 */
#include "domain/images.h"

#include "common/api_error.h"
#include "common/clock.h"
#include "common/text.h"

#include <sodium.h>
#include "db/statement.h"

#include <array>
#include <string_view>

namespace zephro {

namespace {

constexpr std::string_view images_path = "/api/images/";

// One accepted picture type: the MIME name a data address must carry and a test of the decoded
// bytes' opening signature.
struct ImageType {
    std::string_view mime;
    bool (*matches)(std::string_view bytes);
};

const std::array<ImageType, 4> image_types = {{
    {"image/png", [](std::string_view b) { return b.starts_with("\x89PNG\r\n\x1a\n"); }},
    {"image/jpeg", [](std::string_view b) { return b.starts_with("\xff\xd8\xff"); }},
    {"image/gif",
     [](std::string_view b) { return b.starts_with("GIF87a") || b.starts_with("GIF89a"); }},
    {"image/webp",
     [](std::string_view b) {
         return b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP";
     }},
}};

std::string too_large_text(const char* what) {
    return std::string(what) + ": изображение больше 1 МБ";
}

std::string refused_text(const char* what) {
    return std::string(what) +
           ": нужна картинка PNG, JPEG, WebP или GIF (data:image/…;base64) или адрес https";
}

// The decoded picture of a data address, or none when it is not an acceptable image.
std::optional<ImageFile> decode_data_url(std::string_view url, const char* what) {
    constexpr std::string_view scheme = "data:";
    constexpr std::string_view encoding = ";base64,";
    if (!url.starts_with(scheme)) return std::nullopt;
    const auto comma = url.find(encoding);
    if (comma == std::string_view::npos) return std::nullopt;
    // The type is the text between the scheme and the first ";base64,"; for
    // "data:image/png;base64,AAAA" it is "image/png", and any type missing from image_types gives
    // none.
    const std::string_view mime = url.substr(scheme.size(), comma - scheme.size());
    const ImageType* type = nullptr;
    for (const auto& candidate : image_types) {
        if (candidate.mime == mime) type = &candidate;
    }
    if (!type) return std::nullopt;
    const std::string_view base64 = url.substr(comma + encoding.size());
    // Every 4 base64 characters decode to at most 3 bytes, so input whose estimate is already over
    // the limit is refused with 413 before decoding; the buffer gets 3 spare bytes for rounding.
    if (base64.size() / 4 * 3 > max_image_bytes + 3) throw ApiError(413, too_large_text(what));
    std::string bytes(base64.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(),
                          base64.data(), base64.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        // Text libsodium cannot decode as the original base64 variant makes the address
        // unacceptable (400), not too large.
        return std::nullopt;
    }
    bytes.resize(length);
    // The exact decoded length is checked again, since the estimate let up to 3 bytes over
    // through.
    if (bytes.size() > max_image_bytes) throw ApiError(413, too_large_text(what));
    if (!type->matches(bytes)) return std::nullopt;
    return ImageFile{std::string(mime), std::move(bytes)};
}

// Content address: the same picture uploaded twice is stored once.
std::string image_id(const std::string& bytes) {
    // The id is the first 16 of the 32 SHA-256 digest bytes in hex: 32 characters plus the
    // terminating null fill hex[33].
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    char hex[33];
    sodium_bin2hex(hex, sizeof hex, digest, 16);
    return hex;
}

std::string store(db::Session& sql, const ImagePolicy& policy, const ImageFile& image) {
    const std::string id = image_id(image.bytes);
    db::Statement insert(sql,
                         "INSERT INTO images (id, mime, bytes, created_at) VALUES (?, ?, ?, ?) "
                         "ON CONFLICT DO NOTHING");
    insert.bind(1, id);
    insert.bind(2, image.mime);
    insert.bind_blob(3, image.bytes);
    insert.bind(4, now_ms());
    insert.exec();
    return policy.node_url + std::string(images_path) + id;
}

// "https://host[:port]" of an https address; none for anything else.
std::optional<std::string_view> https_origin(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (!url.starts_with(scheme)) return std::nullopt;
    const auto end = url.find_first_of("/?#", scheme.size());
    const auto origin = url.substr(0, end);
    if (origin.size() == scheme.size()) return std::nullopt;
    return origin;
}

bool on_service(const ImagePolicy& policy, std::string_view url) {
    for (const auto& node : policy.service_urls) {
        // The character after the node address must be "/", so a node address does not also match
        // a longer host that begins with it.
        if (url.starts_with(node) && url.size() > node.size() && url[node.size()] == '/') {
            return true;
        }
    }
    return false;
}

bool is_plain_address(std::string_view url) {
    for (const unsigned char c : url) {
        // Refuses control characters, space, DEL, double quotes, angle brackets and backslashes;
        // bytes above 0x7f pass, so UTF-8 text is allowed.
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '\\') return false;
    }
    return url.size() <= 2048;
}

}  // namespace

std::string stored_image(db::WriteTx& tx, const ImagePolicy& policy, const std::string& image,
                         const char* what) {
    if (image.empty()) return image;
    if (image.starts_with("data:")) {
        const auto decoded = decode_data_url(image, what);
        if (!decoded) throw ApiError(400, refused_text(what));
        return store(tx.sql(), policy, *decoded);
    }
    if (!is_plain_address(image)) throw ApiError(400, refused_text(what));
    // Service addresses are kept before the https check, so they pass whatever their scheme.
    if (on_service(policy, image)) return image;
    const auto origin = https_origin(image);
    if (!origin) throw ApiError(400, refused_text(what));
    if (policy.https_origins.empty()) return image;
    for (const auto& allowed : policy.https_origins) {
        if (allowed == *origin) return image;
    }
    throw ApiError(400, std::string(what) + ": картинки с " + std::string(*origin) +
                            " не разрешены на этом сервере");
}

std::string stored_icon(db::WriteTx& tx, const ImagePolicy& policy, const std::string& icon) {
    // Text is taken as an icon only when it has no colon (so no data: or https: address ends
    // here), is valid UTF-8 of at most max_icon_text_length characters and passes
    // is_plain_address, which also rules out spaces; anything else goes through stored_image.
    const bool short_text = icon.find(':') == std::string::npos && is_valid_utf8(icon) &&
                            utf8_length(icon) <= max_icon_text_length && is_plain_address(icon);
    if (short_text) return icon;
    return stored_image(tx, policy, icon, "Иконка");
}

std::optional<ImageFile> find_image(db::Session& sql, const std::string& id) {
    db::Statement q(sql, "SELECT mime, bytes FROM images WHERE id = ?");
    q.bind(1, id);
    if (!q.executeStep()) return std::nullopt;
    return ImageFile{q.getColumn(0).getString(), q.getColumn(1).getBlob()};
}

std::size_t move_inline_images(db::Connection& db, const ImagePolicy& policy) {
    struct Column {
        const char* table;
        const char* column;
        const char* key;
    };
    constexpr std::array<Column, 4> columns = {{{"users", "avatar", "id"},
                                                {"users", "banner", "id"},
                                                {"servers", "icon", "id"},
                                                {"servers", "banner", "id"}}};
    // All four columns are converted in one write transaction, whose result counts every row
    // rewritten, cleared ones included.
    return db.write([&](db::WriteTx& tx) {
        auto& sql = tx.sql();
        std::size_t changed = 0;
        for (const auto& [table, column, key] : columns) {
            const std::string select = std::string("SELECT ") + key + ", " + column + " FROM " +
                                       table + " WHERE " + column + " LIKE 'data:%'";
            const std::string update =
                std::string("UPDATE ") + table + " SET " + column + " = ? WHERE " + key + " = ?";
            // Ids and new addresses are gathered first and the updates run only after the query
            // has been stepped to its end, so the table is not changed under the open query.
            std::vector<std::pair<std::string, std::string>> moved;
            db::Statement q(sql, select);
            while (q.executeStep()) {
                std::string address;
                try {
                    // A picture that decodes to none, or whose ApiError is caught below, keeps an
                    // empty address, which clears the column.
                    if (const auto image = decode_data_url(q.getColumn(1).getString(), column)) {
                        address = store(sql, policy, *image);
                    }
                } catch (const ApiError&) {
                    // too large: cleared
                }
                moved.emplace_back(q.getColumn(0).getString(), std::move(address));
            }
            for (const auto& [id, address] : moved) {
                db::Statement set(sql, update);
                set.bind(1, address);
                set.bind(2, id);
                set.exec();
                ++changed;
            }
        }
        return changed;
    });
}

}  // namespace zephro
