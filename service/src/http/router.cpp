/*
 * Requires a leading "/" and returns one decoded segment per "/", keeping empty ones: "/a/b" gives
 * ["a","b"], "/" gives [""] and "/a/" gives ["a",""]. A bad escape rejects the path.
 */
#include "http/router.h"

#include "common/text.h"

namespace zephro::http {

std::optional<std::vector<std::string>> split_path(std::string_view path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::vector<std::string> segments;
    path.remove_prefix(1);
    for (;;) {
        const auto slash = path.find('/');
        auto decoded = percent_decode(path.substr(0, slash));
        if (!decoded) return std::nullopt;
        segments.push_back(std::move(*decoded));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return segments;
}

}  // namespace zephro::http
