#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// The portable application folder the updater replaces, and the archive that carries it.
namespace zephro_lib::updates {

// The archive holds one folder of this name; its contents become the application folder.
inline constexpr std::string_view kArchiveRoot = "zephro";
inline constexpr std::string_view kExecutableName = "zephro";
// Marks a folder that the updater may replace as a whole.
inline constexpr std::string_view kPortableMarker = "zephro-portable.txt";
// Marks a folder installed by the system's package manager, which alone may change it.
inline constexpr std::string_view kSystemPackageMarker = "zephro-system-package.txt";

// Unpacks a gzip-compressed ustar archive's root folder into `destination` (an existing,
// empty folder): regular files (the owner's execute bit kept, no other special bits) and
// folders only, every name inside the root folder without "." or ".." parts. The error, or
// nothing when every file was written.
std::optional<std::string> unpackPortableArchive(const std::filesystem::path& archive,
                                                 const std::filesystem::path& destination);

// What a folder needs before it may become the application folder: the executable and the
// portable marker. The error, or nothing.
std::optional<std::string> checkPortableFolder(const std::filesystem::path& folder);

// Where the application runs from, as the installer found it.
struct InstallSite {
    std::filesystem::path appFolder;
    bool systemPackage = false;  // the package manager's marker is there
    bool portable = false;       // the portable marker is there
    bool writable = false;       // the folder and the folder holding it accept new entries
};

// The new files are unpacked beside the application folder, on the same file system, and
// swapped in with one rename.
struct InstallPlan {
    std::filesystem::path appFolder;
    std::filesystem::path staging;
};

struct InstallRefusal {
    std::string message;  // shown to the user as it is
};

// `tag` makes the staging name unique (a process id, say).
std::variant<InstallPlan, InstallRefusal> planInstall(const InstallSite& site,
                                                      std::string_view tag);

// Names of the folder's siblings an interrupted install may have left behind.
bool isLeftoverOfInstall(std::string_view siblingName);

}  // namespace zephro_lib::updates
