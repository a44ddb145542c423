#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zephro::platform {

// Why the application folder cannot be replaced (installed by the package manager, not a
// portable folder, not writable), for the user; nothing when it can.
std::optional<std::string> installRefusal(const std::filesystem::path& appFolder);

// Replaces the application folder with the files of a package whose signature has been
// verified. Nothing of the running folder changes until the new files are complete and on
// disk; then the two folders change places at once. The message for the user when it fails.
std::optional<std::string> installVerifiedPackage(const std::filesystem::path& package,
                                                  const std::filesystem::path& appFolder);

// Starts `executable` as a new process, detached from this one. False when it could not start.
bool startDetached(const std::filesystem::path& executable);

}  // namespace zephro::platform
