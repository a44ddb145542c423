#pragma once

#include <QString>

#include <string_view>

namespace zephro::platform::linux_backend {

// Replaces the file's contents at once (readers see the old text or the new, never a mix),
// keeping the permissions of the file it replaces. Creates missing directories.
bool replaceTextFile(const QString& path, std::string_view contents);

}  // namespace zephro::platform::linux_backend
