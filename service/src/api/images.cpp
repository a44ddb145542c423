// Pictures users gave (avatars, banners, server icons), served by address to anyone: image
// elements carry no token, and the address is only known to those who saw it.
#include "domain/images.h"
#include "api/routes.h"

namespace zephro::api {

void add_image_routes(Routes& routes) {
    routes.custom("GET", "/api/images/{id}", [&routes](Call call) {
        routes.on_database(std::move(call), [](db::Connection& db, Call& call) {
            auto image = find_image(db.sql(), call.param("id"));
            if (!image) return call.reply(http::Response::error(404, "Изображение не найдено"));
            http::Response response{200, image->mime, std::move(image->bytes), {}};
            // The address names the bytes, which never change.
            response.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");
            response.headers.emplace_back("Content-Security-Policy", "default-src 'none'");
            call.reply(std::move(response));
        });
    });
}

}  // namespace zephro::api
