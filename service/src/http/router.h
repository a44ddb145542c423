/*
 * Keeps routes in the order they were added, each pattern already split by split_path. `match`
 * splits the request path the same way and tries every route with the same segment count. Literal
 * segments must be equal, and each "{name}" segment captures the request segment under that name.
 * The first route matching both path and method wins. A path that matches only under other methods
 * gives method_not_allowed, and otherwise the result is not_found.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zephro::http {

using PathParams = std::map<std::string, std::string>;

// Matches method and path against patterns such as "/api/servers/{server}/channels".
// Path segments are percent-decoded before they are compared or handed out.
template <typename Handler>
class Router {
public:
    struct Match {
        const Handler* handler;
        PathParams params;
    };
    enum class Miss { not_found, method_not_allowed };

    void add(std::string method, std::string_view pattern, Handler handler);
    std::variant<Match, Miss> match(std::string_view method, std::string_view path) const;

private:
    struct Route {
        std::string method;
        std::vector<std::string> segments;  // "{name}" marks a parameter
        Handler handler;
    };
    std::vector<Route> routes_;
};

// Splits a path at "/" and percent-decodes each segment; none for a malformed path.
std::optional<std::vector<std::string>> split_path(std::string_view path);

template <typename Handler>
void Router<Handler>::add(std::string method, std::string_view pattern, Handler handler) {
    // The pattern must be a well-formed path starting with "/".
    routes_.push_back(Route{std::move(method), *split_path(pattern), std::move(handler)});
}

template <typename Handler>
auto Router<Handler>::match(std::string_view method, std::string_view path) const
    -> std::variant<Match, Miss> {
    const auto segments = split_path(path);
    if (!segments) return Miss::not_found;
    bool path_known = false;
    for (const Route& route : routes_) {
        if (route.segments.size() != segments->size()) continue;
        PathParams params;
        bool matches = true;
        for (std::size_t i = 0; i < segments->size() && matches; ++i) {
            const std::string& part = route.segments[i];
            // Only segments longer than two characters count as parameters, so "{}" is compared as
            // a literal. An empty request segment, as in "/api/servers//channels", fails the
            // match.
            if (part.size() > 2 && part.front() == '{' && part.back() == '}') {
                if ((*segments)[i].empty()) matches = false;
                params[part.substr(1, part.size() - 2)] = (*segments)[i];
            } else {
                matches = part == (*segments)[i];
            }
        }
        if (!matches) continue;
        path_known = true;
        // The handler pointer points into `routes_` and stays valid only until a later `add` grows
        // the vector.
        if (route.method == method) return Match{&route.handler, std::move(params)};
    }
    // A path that cannot be split gives not_found even when its method is unknown.
    return path_known ? Miss::method_not_allowed : Miss::not_found;
}

}  // namespace zephro::http
