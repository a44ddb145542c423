#pragma once

#include <optional>
#include <string>
#include <string_view>

// Desktop entry and key files of the freedesktop.org specifications (".desktop" files,
// mimeapps.list): the texts the Linux backend writes. Pure text, tested on its own.
namespace zephro::platform::linux_backend {

inline constexpr std::string_view kDesktopEntryGroup = "Desktop Entry";
inline constexpr std::string_view kUrlSchemeMimeType = "x-scheme-handler/zephro";
inline constexpr std::string_view kDesktopFileName = "zephro.desktop";

// A value of type string with the key-file escapes applied (backslash, line breaks, tab, and a
// leading space).
std::string escapeKeyFileString(std::string_view value);

// One Exec argument, quoted so that no character in it (space, quote, "$", "%", backslash) is
// read as anything but itself; the key-file escapes still have to be applied to the line.
std::string quoteExecArgument(std::string_view argument);

// The application entry that opens zephro:// links with `executablePath`. It stays out of
// application menus: it only names the program for the link and the desktop.
std::string urlHandlerDesktopEntry(std::string_view executablePath,
                                   std::optional<std::string_view> iconPath);

// The value of `key` (exactly, not a localised variant) in `group`, unescaped; nothing when the
// group or the key is missing.
std::optional<std::string> keyFileValue(std::string_view text, std::string_view group,
                                        std::string_view key);

// `text` with `key` in `group` set to `value` (escaped here): the first such line is replaced,
// else the key is added at the end of the group, else the group is added at the end. Every
// other line stays as it was.
std::string withKeyFileValue(std::string_view text, std::string_view group, std::string_view key,
                             std::string_view value);

}  // namespace zephro::platform::linux_backend
