/*
 * Parses JSON bodies and frames from outside into an object and reads typed fields from it,
 * turning every malformed or mistyped input into a 400 ApiError. parse first runs a cheap depth
 * scan over the raw text, then parses without exceptions and requires an object. The optional
 * readers treat a missing field and null the same way, and each required reader wraps its optional
 * twin, so a wrong type reports the type while an absent field reports that it is required.
 */
#include "common/json_reader.h"

#include "common/api_error.h"

#include <cmath>
#include <string_view>

namespace zephro {

namespace {

// Wraps the field name in guillemets for the error texts.
std::string field(const char* key) { return std::string("«") + key + "»"; }

// Whether the arrays and objects of a JSON text nest no deeper than `limit`, found by a scan
// that stops at the first level too deep, before any tree is built.
bool nesting_within(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        // Brackets inside string literals are skipped; a backslash makes the next character plain,
        // so an escaped quote does not end the string.
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // For example, with a limit of 64, the 65th unclosed opener fails at once, before the
            // rest of the text is read.
            if (++depth > limit) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

}  // namespace

JsonReader JsonReader::parse(const std::string& text) {
    // An empty body reads as {}, so every field is absent instead of causing a parse error.
    if (text.empty()) return JsonReader(Json::object());
    if (!nesting_within(text, max_json_depth)) {
        throw ApiError(400, "Слишком глубокая вложенность JSON (больше " +
                                std::to_string(max_json_depth) + " уровней)");
    }
    // With exceptions turned off, bad syntax yields a discarded value, which is turned into a 400
    // here.
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) throw ApiError(400, "Некорректный JSON");
    if (!value.is_object()) throw ApiError(400, "Ожидался JSON-объект");
    return JsonReader(std::move(value));
}

const Json* JsonReader::find(const char* key) const {
    const auto it = object_.find(key);
    // null counts the same as a missing key for every reader.
    if (it == object_.end() || it->is_null()) return nullptr;
    return &*it;
}

std::optional<std::string> JsonReader::optional_string(const char* key) const {
    const Json* value = find(key);
    if (!value) return std::nullopt;
    if (!value->is_string()) throw ApiError(400, "Поле " + field(key) + " должно быть строкой");
    return value->get<std::string>();
}

std::string JsonReader::required_string(const char* key) const {
    auto value = optional_string(key);
    if (!value) throw ApiError(400, "Поле " + field(key) + " обязательно");
    return std::move(*value);
}

std::optional<std::int64_t> JsonReader::optional_integer(const char* key) const {
    const Json* value = find(key);
    if (!value) return std::nullopt;
    if (value->is_number_integer()) return value->get<std::int64_t>();
    // A float with no fraction, such as 3.0, is taken as 3; 3.5, NaN, infinities and magnitudes of
    // 9e15 or more are refused, which keeps to the range where a double still holds every integer
    // exactly.
    if (value->is_number_float()) {
        const double number = value->get<double>();
        if (std::isfinite(number) && std::fabs(number) < 9e15 && number == std::floor(number)) {
            return static_cast<std::int64_t>(number);
        }
    }
    throw ApiError(400, "Поле " + field(key) + " должно быть целым числом");
}

std::int64_t JsonReader::required_integer(const char* key) const {
    const auto value = optional_integer(key);
    if (!value) throw ApiError(400, "Поле " + field(key) + " обязательно");
    return *value;
}

std::optional<Json> JsonReader::optional_object(const char* key) const {
    const Json* value = find(key);
    if (!value) return std::nullopt;
    if (!value->is_object()) throw ApiError(400, "Поле " + field(key) + " должно быть объектом");
    return *value;
}

}  // namespace zephro
