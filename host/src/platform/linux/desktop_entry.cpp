/*
 * Reads, edits and builds desktop-entry key files as plain text, one line at a time. Private
 * helpers split the text into lines, recognise group headers and key lines, and undo the key
 * file's string escapes. keyFileValue and withKeyFileValue walk those lines and track whether they
 * are inside the requested group. For the Exec value, urlHandlerDesktopEntry applies
 * quoteExecArgument first and escapeKeyFileString to its result.
 */
#include "platform/linux/desktop_entry.h"

#include <vector>

namespace zephro::platform::linux_backend {

namespace {

constexpr std::string_view kBlank = " \t";

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    // find_last_not_of cannot be npos here because a non-blank character exists, so the length is
    // at least 1.
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    // A trailing newline adds no empty last line: "a\nb\n" gives two lines, and empty text gives
    // none.
    while (!text.empty()) {
        const auto end = text.find('\n');
        result.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return result;
}

std::string_view withoutCarriageReturn(std::string_view line) {
    return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
}

// The group a header line opens, or nothing for any other line.
std::optional<std::string_view> groupHeader(std::string_view line) {
    line = trimmed(withoutCarriageReturn(line));
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    return line.substr(1, line.size() - 2);
}

struct Entry {
    std::string_view key;
    std::string_view value;
};

std::optional<Entry> keyLine(std::string_view line) {
    line = withoutCarriageReturn(line);
    // Comment lines are skipped even when they contain "=". Key and value are split at the first
    // "=" and trimmed of spaces and tabs.
    if (trimmed(line).starts_with('#')) return std::nullopt;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return Entry{trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1))};
}

std::string unescapeKeyFileString(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A lone backslash at the end of the value is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (value[++i]) {
            case 's':
                text += ' ';
                break;
            case 'n':
                text += '\n';
                break;
            case 't':
                text += '\t';
                break;
            case 'r':
                text += '\r';
                break;
            // A backslash before any other character yields that character, so two backslashes
            // give one.
            default:
                text += value[i];
        }
    }
    return text;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

std::string escapeKeyFileString(std::string_view value) {
    std::string escaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        switch (value[i]) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case ' ':
                // Only a leading space becomes \s, because keyLine trims blanks after the "=" and
                // would otherwise lose it.
                escaped += i == 0 ? "\\s" : " ";
                break;
            default:
                escaped += value[i];
        }
    }
    return escaped;
}

std::string quoteExecArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        // Backslash, double quote, backtick and dollar get a backslash inside the quotes: a$b
        // becomes "a\$b".
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';  // "%%" is a literal percent sign, not a field code
    }
    return quoted + "\"";
}

std::string urlHandlerDesktopEntry(std::string_view executablePath,
                                   std::optional<std::string_view> iconPath) {
    std::string entry = "[Desktop Entry]\n";
    entry += "Type=Application\n";
    entry += "Name=Zephro\n";
    entry += "Comment=Community messenger\n";
    // Escaping after quoting doubles the backslashes that quoting added: /x$y is written as
    // "/x\\$y". %u passes the opened URL.
    entry += "Exec=" + escapeKeyFileString(quoteExecArgument(executablePath)) + " %u\n";
    if (iconPath) entry += "Icon=" + escapeKeyFileString(*iconPath) + "\n";
    entry += "Terminal=false\n";
    entry += "NoDisplay=true\n";
    entry += "MimeType=" + std::string(kUrlSchemeMimeType) + ";\n";
    entry += "Categories=Network;InstantMessaging;Chat;\n";
    entry += "StartupWMClass=zephro\n";
    return entry;
}

std::optional<std::string> keyFileValue(std::string_view text, std::string_view group,
                                        std::string_view key) {
    bool inGroup = false;
    for (const std::string_view line : lines(text)) {
        if (const auto header = groupHeader(line)) {
            // A header for another group ends the match, and a repeated header of the same group
            // re-enters it.
            inGroup = *header == group;
        } else if (const auto entry = keyLine(line); inGroup && entry && entry->key == key) {
            return unescapeKeyFileString(entry->value);
        }
    }
    return std::nullopt;
}

std::string withKeyFileValue(std::string_view text, std::string_view group, std::string_view key,
                             std::string_view value) {
    const std::string newLine = std::string(key) + "=" + escapeKeyFileString(value);
    std::vector<std::string> result;
    bool inGroup = false;
    bool done = false;
    std::size_t groupEnd = 0;  // where a missing key goes: after the group's last non-blank line
    bool groupFound = false;
    for (const std::string_view line : lines(text)) {
        if (const auto header = groupHeader(line)) {
            // The !done check keeps a later repeat of the same group from being edited again once
            // the key was replaced.
            inGroup = !done && *header == group;
            if (inGroup) {
                groupFound = true;
                // groupEnd is an index into result; starting just past the header puts a new key
                // directly under an empty group's header.
                groupEnd = result.size() + 1;
            }
        } else if (inGroup) {
            const auto entry = keyLine(line);
            if (entry && entry->key == key) {
                // Only the first matching line is replaced; every other line is copied unchanged,
                // carriage returns included.
                result.emplace_back(newLine);
                done = true;
                inGroup = false;
                continue;
            }
            // Blank lines do not move groupEnd, so a key added to "[G]\na=1\n\n[H]" lands after
            // a=1, before the blank line.
            if (!trimmed(withoutCarriageReturn(line)).empty()) groupEnd = result.size() + 1;
        }
        result.emplace_back(line);
    }
    if (done) return joined(result);
    if (groupFound) {
        result.insert(result.begin() + static_cast<std::ptrdiff_t>(groupEnd), newLine);
        return joined(result);
    }
    // With no such group, a blank line separates the appended group from preceding non-blank text,
    // and joined ends every line with a newline.
    if (!result.empty() && !trimmed(withoutCarriageReturn(result.back())).empty()) {
        result.emplace_back("");
    }
    result.push_back(std::string("[").append(group).append("]"));
    result.push_back(newLine);
    return joined(result);
}

}  // namespace zephro::platform::linux_backend
