#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace zephro {

// Insertion-ordered, so that maps such as a message's reactions keep the order in which
// their keys were added.
using Json = nlohmann::ordered_json;

// Serialises without ever throwing (text that is not valid UTF-8 is replaced).
inline std::string to_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The text under `key` of an object; none when it is missing or not a text.
inline std::optional<std::string> optional_text(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace zephro
