// Node discovery, health, the generated-avatar drawing and the invite-link page.
#include "api/routes.h"
#include "avatar/shapes_svg.h"
#include "common/text.h"
#include "domain/invite_codes.h"

namespace zephro::api {

namespace {

// Builds the HTML page a browser shows for an invite link. The code appears both as text and
// inside an app-scheme link.
http::Response invite_page(const std::string& code) {
    const std::string app_link = "zephro://invite/" + code;
    std::string html =
        "<!doctype html><html lang=\"ru\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Приглашение в Zephro</title>"
        "<style>body{font-family:sans-serif;background:#111214;color:#e4e6eb;display:flex;"
        "align-items:center;justify-content:center;height:100vh;margin:0}"
        "main{background:#1e1f22;padding:32px 40px;border-radius:12px;text-align:center}"
        "a{display:inline-block;margin-top:16px;padding:10px 20px;border-radius:8px;"
        "background:#5865f2;color:#fff;text-decoration:none}code{font-size:1.2em}</style>"
        "</head><body><main><h1>Приглашение на сервер Zephro</h1>"
        "<p>Код приглашения: <code>" +
        html_escape(code) + "</code></p><a href=\"" + html_escape(app_link) +
        "\">Открыть в Zephro</a>"
        "<p>Или вставьте ссылку в окно «Вступить по ссылке».</p></main></body></html>";
    // html_escape is applied to the code and to the link, so quotes and angle brackets in them are
    // not read as markup.
    http::Response response{200, "text/html; charset=utf-8", std::move(html), {}};
    // The policy allows only inline styles, which the page uses; nothing else may load.
    response.headers.emplace_back("Content-Security-Policy",
                                  "default-src 'none'; style-src 'unsafe-inline'");
    return response;
}

}  // namespace

void add_meta_routes(Routes& routes) {
    // Open route with no sign-in, answering only with a fixed status.
    routes.open("GET", "/api/health", [](const Call&) {
        return http::Response::json(200, Json{{"status", "ok"}});
    });

    // env is captured by reference. The reply lists the configured peers, plus this node's own
    // address under "self".
    routes.open("GET", "/api/nodes", [&env = routes.env()](const Call&) {
        Json nodes = Json::array();
        for (const auto& peer : env.config.peers) nodes.push_back(Json{{"url", peer}});
        return http::Response::json(
            200, Json{{"nodes", std::move(nodes)}, {"self", Json{{"url", env.node_url}}}});
    });

    // The drawing depends only on the seed; a missing seed draws from the empty string. Replies
    // may be cached for a day.
    routes.open("GET", "/7.x/shapes/svg", [](const Call& call) {
        const auto query = call.query();
        const auto seed = query.find("seed");
        http::Response response{
            200, "image/svg+xml", shapes_svg(seed == query.end() ? "" : seed->second), {}};
        response.headers.emplace_back("Cache-Control", "public, max-age=86400");
        return response;
    });

    routes.open("GET", "/invite/{code}", [](const Call& call) {
        // The page is shown for any readable code without checking the database. Only text that
        // invite_code_from_text cannot read gives 404.
        const auto code = invite_code_from_text(call.param("code"));
        if (!code) return http::Response::error(404, "Приглашение не найдено");
        return invite_page(*code);
    });
}

}  // namespace zephro::api
