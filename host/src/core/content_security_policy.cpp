/*
 * Builds the content security policy text from the deployment's origins and inserts it into HTML
 * as a meta tag. SourceList collects sources in order without empties or repeats, and the helpers
 * reduce origins to scheme-and-host forms. contentSecurityPolicy joins ten directives with "; ",
 * and withContentSecurityPolicy places the escaped policy after the opening head tag, else after
 * the doctype, else at the very start.
 */
#include "core/content_security_policy.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <utility>
#include <vector>

namespace zephro_lib {

namespace {

// Builds a source list, dropping empty entries and repeats.
class SourceList {
public:
    SourceList& add(std::string source) {
        // Empty entries are how an unset setting drops out, since joinedSource returns empty for a
        // missing host; the linear search keeps a repeated source at its first position.
        if (!source.empty() &&
            std::find(sources_.begin(), sources_.end(), source) == sources_.end()) {
            sources_.push_back(std::move(source));
        }
        return *this;
    }

    SourceList& add(std::initializer_list<std::string_view> sources) {
        for (std::string_view source : sources) {
            add(std::string(source));
        }
        return *this;
    }

    std::string text() const {
        std::string joined;
        for (const std::string& source : sources_) {
            if (!joined.empty()) joined += ' ';
            joined += source;
        }
        return joined;
    }

private:
    std::vector<std::string> sources_;
};

// "host[:port]" of an origin such as "https://host:port/"; the text itself when it has no scheme.
std::string_view hostAndPort(std::string_view origin) {
    const auto schemeEnd = origin.find("://");
    if (schemeEnd != std::string_view::npos) {
        origin.remove_prefix(schemeEnd + 3);
    }
    return origin.substr(0, origin.find('/'));
}

std::string withoutTrailingSlash(std::string_view origin) {
    while (origin.ends_with('/')) origin.remove_suffix(1);
    return std::string(origin);
}

std::string joinedSource(std::string_view scheme, std::string_view hostPort) {
    if (hostPort.empty()) return {};
    return std::string(scheme) + "://" + std::string(hostPort);
}

}  // namespace

std::string contentSecurityPolicy(const PolicySources& sources) {
    const std::string_view primary = hostAndPort(sources.primaryOrigin);
    // The fallback node is always addressed on port 3001, e.g. "node.example" becomes
    // "node.example:3001", reached over http and ws.
    const std::string fallbackNode =
        sources.fallbackNodeHost.empty() ? std::string() : sources.fallbackNodeHost + ":3001";
    const std::string appOrigin = withoutTrailingSlash(sources.appOrigin);
    const std::string fontStylesheets = withoutTrailingSlash(sources.webFontStylesheetOrigin);
    const std::string fontFiles = withoutTrailingSlash(sources.webFontFileOrigin);

    // The primary origin as configured comes first: a plain-http deployment (the local
    // reference service) needs its own scheme besides the secure forms.
    SourceList connect;
    connect.add({"'self'"})
        .add(withoutTrailingSlash(sources.primaryOrigin))
        .add(joinedSource("https", primary))
        .add(joinedSource("wss", primary))
        .add(joinedSource("ws", primary))
        .add(joinedSource("http", fallbackNode))
        .add(joinedSource("ws", fallbackNode))
        .add(fontStylesheets)
        .add(fontFiles);

    // Directives are written in this order; an empty setting only shortens its list, e.g. font-src
    // becomes "'self' data:" without a font file origin.
    const std::vector<std::pair<std::string_view, std::string>> directives = {
        {"default-src", SourceList().add({"'self'"}).add(appOrigin).text()},
        {"script-src", "'self'"},
        {"style-src", SourceList().add({"'self'", "'unsafe-inline'"}).add(fontStylesheets).text()},
        {"img-src", "'self' https: http: data: blob:"},
        {"font-src", SourceList().add({"'self'"}).add(fontFiles).add({"data:"}).text()},
        {"connect-src", connect.text()},
        {"media-src", "'self' blob:"},
        {"worker-src", "'self' blob:"},
        {"object-src", "'none'"},
        {"base-uri", "'self'"},
    };
    std::string policy;
    for (const auto& [directive, sourceList] : directives) {
        if (!policy.empty()) policy += "; ";
        policy += directive;
        policy += ' ';
        policy += sourceList;
    }
    return policy;
}

namespace {

// Escaping the quote keeps the policy from ending the content attribute early; the other
// characters are escaped so the tag's text stays literal.
std::string escapedAttribute(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string lowerCase(std::string_view text) {
    std::string lowered(text);
    // Cast through unsigned char because tolower on a negative char is undefined; byte-wise
    // lowering keeps the length, so positions found in the copy apply to the original html.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

// Index just after the tag that opens with `name` ("<head" or "<!doctype"), or npos.
std::size_t endOfOpeningTag(std::string_view lowered, std::string_view name) {
    for (auto at = lowered.find(name); at != std::string_view::npos;
         at = lowered.find(name, at + 1)) {
        const auto next = at + name.size();
        // The name must be followed by '>' or whitespace, so "<header" does not count as "<head";
        // a tag with no closing '>' gives npos.
        if (next < lowered.size() && (lowered[next] == '>' || std::isspace(lowered[next]))) {
            const auto close = lowered.find('>', next);
            return close == std::string_view::npos ? std::string_view::npos : close + 1;
        }
    }
    return std::string_view::npos;
}

}  // namespace

std::string withContentSecurityPolicy(std::string_view html, std::string_view policy) {
    const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
                             escapedAttribute(policy) + "\">";
    const std::string lowered = lowerCase(html);
    // Example: "<!doctype html><p>hi" has no head, so the meta tag goes right after the doctype's
    // '>'; with neither tag it goes at index 0.
    auto insertAt = endOfOpeningTag(lowered, "<head");
    if (insertAt == std::string::npos) {
        insertAt = endOfOpeningTag(lowered, "<!doctype");
    }
    if (insertAt == std::string::npos) {
        insertAt = 0;
    }
    // Prefix and suffix come from the original html, so only the meta tag is added and the
    // original case is kept.
    std::string result(html.substr(0, insertAt));
    result += meta;
    result += html.substr(insertAt);
    return result;
}

}  // namespace zephro_lib
