#pragma once

#include <string>
#include <vector>

// PowerShell programs the Windows backend runs. Pure text, so they are tested on any system.
namespace zephro::platform::windows {

// Writes the process name (no ".exe") of the window in the foreground, or nothing when there is
// no foreground window or its process has vanished.
std::string foregroundProcessScript();

// Program and arguments that run the foreground probe without a profile or prompts.
std::vector<std::string> foregroundProcessCommandLine();

// Process creation flag that keeps PowerShell from opening a console window.
inline constexpr unsigned long kCreateNoWindow = 0x08000000;

}  // namespace zephro::platform::windows
