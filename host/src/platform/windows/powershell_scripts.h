#pragma once

#include <string>
#include <string_view>
#include <vector>

// PowerShell programs the Windows backend runs. Pure text, so they are tested on any system.
namespace zephro::platform::windows {

// Writes the process name (no ".exe") of the window in the foreground, or nothing when there is
// no foreground window or its process has vanished.
std::string foregroundProcessScript();

// Program and arguments that run the foreground probe without a profile or prompts.
std::vector<std::string> foregroundProcessCommandLine();

// Sets the icon of the desktop shortcut "zephro.lnk" to `iconPath` (index 0) unless it shows
// that already. Every error inside is swallowed, so a missing shortcut still exits with 0.
std::string shortcutIconRepairScript(std::string_view iconPath);

// Program and arguments that run the shortcut repair without a profile.
std::vector<std::string> shortcutIconRepairCommandLine(std::string_view iconPath);

// `text` as a PowerShell single-quoted string: quotes around it, each quote inside doubled
// (the typographic single quotes too, which PowerShell also reads as quotes).
std::string singleQuoted(std::string_view text);

// Process creation flag that keeps PowerShell from opening a console window.
inline constexpr unsigned long kCreateNoWindow = 0x08000000;

}  // namespace zephro::platform::windows
