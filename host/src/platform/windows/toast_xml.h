#pragma once

#include <optional>
#include <string>
#include <string_view>

// The chat toast as Windows shows it. Pure text, so it is tested on any system.
namespace zephro::platform::windows {

struct ToastContent {
    std::string title;
    std::string body;
    std::optional<std::string> imagePath;  // the prepared avatar file, when there is one
};

// Toast XML of the generic template: title and body lines, the avatar as a circular app-logo
// override, and the instant-message sound.
std::string toastXml(const ToastContent& content);

// Text made safe for XML character data and attribute values. Characters XML 1.0 cannot carry
// (control characters other than tab and line breaks) become U+FFFD, so an odd message still
// gets its toast.
std::string escapeXml(std::string_view text);

// PowerShell's own application id, under which development builds show their toasts (Windows
// shows toasts only for registered ids, and only an installed build registers Zephro's).
inline constexpr std::string_view kPowerShellAppId =
    "{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}\\WindowsPowerShell\\v1.0\\powershell.exe";

// The id a toast is attributed to: `appIdentifier`, or PowerShell's id when the executable runs
// from a development build directory (one ending in target\debug or target\release, either
// separator).
std::string toastAttributionId(std::string_view executableDirectory,
                               std::string_view appIdentifier);

}  // namespace zephro::platform::windows
