#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zephro::http {

// Parses an application/x-www-form-urlencoded query; none when an escape is malformed.
// A key given twice keeps its first value.
std::optional<std::map<std::string, std::string>> parse_query(std::string_view query);

}  // namespace zephro::http
