/*
 * Parses version strings into dotted numeric parts and dot-separated pre-release identifiers, then
 * compares two of them. compareVersions compares the numbers position by position, reading absent
 * positions as "0", and looks at pre-release parts only when every number is equal. Digit strings
 * are compared by length after dropping leading zeros, so no integer conversion or overflow is
 * involved.
 */
#include "core/updates/version_order.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace zephro_lib::updates {

namespace {

// Both vectors hold views into the text given to parse, so a Version must not outlive that text.
struct Version {
    std::vector<std::string_view> numbers;
    std::vector<std::string_view> preRelease;  // empty for a release
};

// Always returns at least one part; adjacent separators give empty parts ("1..2" gives "1", "",
// "2"), which the callers' checks reject.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

bool isNumber(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool isIdentifier(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-';
    });
}

std::optional<Version> parse(std::string_view text) {
    // Only one leading v or V is dropped, and everything from the first "+" is cut before the dash
    // is looked for.
    if (text.starts_with('v') || text.starts_with('V')) text.remove_prefix(1);
    text = text.substr(0, text.find('+'));
    Version version;
    // Only the first dash splits, so "1.0-rc-1" has the single pre-release identifier "rc-1",
    // which isIdentifier accepts.
    const auto dash = text.find('-');
    if (dash != std::string_view::npos) {
        version.preRelease = split(text.substr(dash + 1), '.');
        if (!std::all_of(version.preRelease.begin(), version.preRelease.end(), isIdentifier)) {
            return std::nullopt;
        }
        text = text.substr(0, dash);
    }
    version.numbers = split(text, '.');
    if (!std::all_of(version.numbers.begin(), version.numbers.end(), isNumber)) {
        return std::nullopt;
    }
    return version;
}

// Digit strings of any length, compared by value.
int compareNumbers(std::string_view a, std::string_view b) {
    const auto significant = [](std::string_view n) {
        const auto first = n.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view{} : n.substr(first);
    };
    a = significant(a);
    b = significant(b);
    // Without leading zeros the longer string is larger: "0100" against "99" gives sizes 3 and 2,
    // so 1.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

int compareIdentifiers(std::string_view a, std::string_view b) {
    const bool numericA = isNumber(a);
    const bool numericB = isNumber(b);
    if (numericA && numericB) return compareNumbers(a, b);
    if (numericA != numericB) return numericA ? -1 : 1;  // numbers sort before words
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

std::optional<int> compareVersions(std::string_view a, std::string_view b) {
    const auto left = parse(a);
    const auto right = parse(b);
    if (!left || !right) return std::nullopt;

    const auto parts = std::max(left->numbers.size(), right->numbers.size());
    for (std::size_t i = 0; i < parts; ++i) {
        const auto x = i < left->numbers.size() ? left->numbers[i] : "0";
        const auto y = i < right->numbers.size() ? right->numbers[i] : "0";
        if (const int order = compareNumbers(x, y)) return order;
    }

    const auto& preA = left->preRelease;
    const auto& preB = right->preRelease;
    if (preA.empty() || preB.empty()) {
        return preA.empty() == preB.empty() ? 0 : (preA.empty() ? 1 : -1);
    }
    for (std::size_t i = 0; i < std::min(preA.size(), preB.size()); ++i) {
        if (const int order = compareIdentifiers(preA[i], preB[i])) return order;
    }
    // When every shared identifier matches, the longer list is newer: "beta" is older than
    // "beta.1".
    return preA.size() == preB.size() ? 0 : (preA.size() < preB.size() ? -1 : 1);
}

}  // namespace zephro_lib::updates
