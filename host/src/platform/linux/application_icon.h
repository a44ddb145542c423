#pragma once

#include <optional>
#include <string>

namespace zephro::platform::linux_backend {

// The application icon installed beside the executable ("zephro-icon.png"): its absolute path,
// or nothing when the file is not there.
std::optional<std::string> installedApplicationIcon();

}  // namespace zephro::platform::linux_backend
