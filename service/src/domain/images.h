#pragma once

#include "db/connection.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zephro {

constexpr std::size_t max_image_bytes = 1024 * 1024;  // avatars, icons, banners, decoded

// Where pictures may point besides this service.
struct ImagePolicy {
    std::string node_url;                    // this node; pictures stored here live below it
    std::vector<std::string> service_urls;   // every node of the service, this one included
    std::vector<std::string> https_origins;  // allowed https origins; empty allows any https
};

// A picture given by a user (avatar, banner, server icon) turned into what is stored and sent
// to clients: empty stays empty (no picture); an inline picture (a data: address of a PNG,
// JPEG, WebP or GIF of at most max_image_bytes, whose bytes match its type) is stored once
// and replaced by its address {node_url}/api/images/{id}; an address on a node of the service,
// or an https address of an allowed origin, is kept as it is. Anything else is refused (400,
// 413 when too large). Runs inside the caller's write transaction.
std::string stored_image(db::WriteTx& tx, const ImagePolicy& policy, const std::string& image,
                         const char* what);

constexpr std::size_t max_icon_text_length = 16;

// A server icon: as stored_image, or a short text drawn as the icon (an emoji, initials) of
// at most max_icon_text_length characters without a colon.
std::string stored_icon(db::WriteTx& tx, const ImagePolicy& policy, const std::string& icon);

struct ImageFile {
    std::string mime;
    std::string bytes;
};
std::optional<ImageFile> find_image(db::Session& sql, const std::string& id);

// Moves pictures that older versions kept inline in users and servers into the image store;
// inline pictures that are not acceptable images are cleared. Returns how many were changed.
std::size_t move_inline_images(db::Connection& db, const ImagePolicy& policy);

}  // namespace zephro
