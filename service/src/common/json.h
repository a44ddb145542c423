#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace zephro {

// Insertion-ordered, so that maps such as a message's reactions keep the order in which
// their keys were added.
using Json = nlohmann::ordered_json;

// Serialises without ever throwing (text that is not valid UTF-8 is replaced).
inline std::string to_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zephro
