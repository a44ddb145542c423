#pragma once

#include <optional>
#include <string>

namespace zephro::platform::linux_backend {

// Replaces `path` with `contents` in a file that only the user can read or write (0600),
// created that way from the start and renamed into place, so no reader ever sees a partial or
// more widely readable file. Creates the directory (0700) when missing.
bool writePrivateFile(const std::string& path, const std::string& contents);

std::optional<std::string> readFile(const std::string& path);

// True when the file is gone afterwards.
bool removeFile(const std::string& path);

}  // namespace zephro::platform::linux_backend
