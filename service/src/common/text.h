#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zephro {

// Removes leading and trailing ASCII white space.
std::string_view trim(std::string_view text);

bool is_valid_utf8(std::string_view text);

// Number of code points of valid UTF-8 text.
std::size_t utf8_length(std::string_view text);

// Lower-cases Latin, Latin-1, Greek and Cyrillic letters (what nicknames are compared by);
// other characters stay as they are.
std::string fold_case(std::string_view text);

// Unicode normalisation form C (composed characters); invalid UTF-8 comes back unchanged.
std::string nfc(std::string_view text);

// Full Unicode case folding (the form for comparing e-mail addresses); invalid UTF-8 comes
// back unchanged.
std::string fold_case_full(std::string_view text);

// Whether the text holds a control or formatting character (bidirectional overrides,
// zero-width spaces and the like) other than the zero-width joiner of emoji sequences.
bool has_hidden_characters(std::string_view text);

// Whether the text holds something visible: not only spaces or joiners.
bool has_visible_characters(std::string_view text);

// Decodes %XX escapes (and "+" as a blank when plus_is_space); none for a malformed
// escape or a result that is not valid UTF-8.
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space = false);

// Escapes &, <, >, " and ' for HTML text and attribute values.
std::string html_escape(std::string_view text);

}  // namespace zephro
