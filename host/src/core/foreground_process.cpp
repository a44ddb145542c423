/*
 * Reduces the name of the foreground window's process to a game name: white space is trimmed from
 * both ends, and a blank name, a fixed list of shell and tool names, or the caller's own process
 * name gives nothing, all compared ignoring ASCII case.
 */
#include "core/foreground_process.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace zephro_lib {

namespace {

// Two-range std::equal is false on different lengths, so "dwm" never matches "dwm2".
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

std::string_view trimmed(std::string_view text) {
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<std::string> foregroundGameName(std::string_view processName,
                                              std::string_view ownProcessName) {
    const std::string_view name = trimmed(processName);
    if (name.empty()) {
        return std::nullopt;
    }
    constexpr std::array<std::string_view, 4> kNeverGames = {"dwm", "zephro", "explorer",
                                                             "powershell"};
    const bool excluded =
        std::any_of(kNeverGames.begin(), kNeverGames.end(),
                    [&](std::string_view never) { return equalsIgnoringAsciiCase(name, never); }) ||
        (!trimmed(ownProcessName).empty() &&
         equalsIgnoringAsciiCase(name, trimmed(ownProcessName)));
    if (excluded) {
        return std::nullopt;
    }
    return std::string(name);
}

}  // namespace zephro_lib
