#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zephro_lib {

// What `detect_foreground_game` answers for the name of the process that owns the foreground
// window: nothing when the name is blank or belongs to the desktop shell, the probe's own
// helper or the host itself (`ownProcessName`, compared like the fixed names, ignoring ASCII
// case); otherwise the name with surrounding white space trimmed.
std::optional<std::string> foregroundGameName(std::string_view processName,
                                              std::string_view ownProcessName);

}  // namespace zephro_lib
