#pragma once

#include <optional>
#include <string>

namespace zephro::platform {

// Why no window can be shown (one line for the user), or nothing when a display is usable.
// Checked before the toolkit starts, which would otherwise abort with its own diagnostics.
std::optional<std::string> displayProblem();

}  // namespace zephro::platform
