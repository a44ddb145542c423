#pragma once

#include "common/json.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zephro {

// Deepest nesting of arrays and objects accepted from outside; real bodies and frames use
// fewer than ten levels. Deeper texts are refused before parsing.
constexpr std::size_t max_json_depth = 64;

// Typed access to the fields of a JSON object received from outside. Every failure throws
// ApiError (400) with a text that names the field.
class JsonReader {
public:
    // An empty text reads as an empty object; one nested deeper than max_json_depth is refused.
    static JsonReader parse(const std::string& text);
    explicit JsonReader(Json object) : object_(std::move(object)) {}

    const Json& json() const { return object_; }

    std::string required_string(const char* key) const;
    // A missing field or null counts as absent.
    std::optional<std::string> optional_string(const char* key) const;
    std::optional<std::int64_t> optional_integer(const char* key) const;
    std::int64_t required_integer(const char* key) const;
    std::optional<Json> optional_object(const char* key) const;

private:
    const Json* find(const char* key) const;
    Json object_;
};

}  // namespace zephro
