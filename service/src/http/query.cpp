/*
 * Splits the query at "&", skips empty pairs, and splits each pair at its first "=", decoding both
 * sides with percent_decode's flag set. A pair without "=", such as "a", gets an empty value, and
 * one bad escape anywhere rejects the whole query.
 */
#include "http/query.h"

#include "common/text.h"

namespace zephro::http {

std::optional<std::map<std::string, std::string>> parse_query(std::string_view query) {
    std::map<std::string, std::string> values;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const auto pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        auto key = percent_decode(pair.substr(0, eq), true);
        auto value = percent_decode(eq == std::string_view::npos ? "" : pair.substr(eq + 1), true);
        if (!key || !value) return std::nullopt;
        values.emplace(std::move(*key), std::move(*value));
    }
    return values;
}

}  // namespace zephro::http
