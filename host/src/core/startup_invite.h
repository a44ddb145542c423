#pragma once

#include <optional>
#include <span>
#include <string>

namespace zephro_lib {

// The first invite code among the process arguments (the program path excluded): an argument
// that starts with "zephro://invite/" exactly, with trailing slashes removed and something left.
// The code is taken as it stands, without decoding.
std::optional<std::string> findStartupInvite(std::span<const std::string> arguments);

}  // namespace zephro_lib
