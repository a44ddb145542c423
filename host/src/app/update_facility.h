#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "core/command_dispatcher.h"
#include "core/updates/update_manifest.h"

namespace zephro_lib {
class HttpGetter;
}

namespace zephro {

class HostEvents;

// Download progress for the page: {"event": "Started", "contentLength"?}, then
// {"event": "Progress", "chunkLength"} any number of times, then {"event": "Finished"}.
inline constexpr char kUpdateDownloadEvent[] = "zephro-update-download";

// The executable to start once the window has closed, when the page asked for a restart.
struct RestartRequest {
    std::optional<std::filesystem::path> executable;
};

struct UpdateSettings {
    std::string manifestUrl;
    std::string currentVersion;
    std::string signingKey;  // Base64 of the minisign public-key file; a setting of the build
    std::filesystem::path appFolder;
};

// Checks the service's update manifest, downloads the offered package with progress events,
// installs it only when its signature verifies against the build's key, and restarts the
// application from its folder once the window has closed.
class UpdateFacility {
public:
    UpdateFacility(UpdateSettings settings, zephro_lib::HttpGetter& http, HostEvents& events,
                   RestartRequest& restart);

    // The newer release ({version, notes, pub_date}) or null. Blocks: run on a worker.
    zephro_lib::CommandOutcome check();

    // Downloads, verifies and installs the release the last check offered, when it is
    // `version`. Null when installed, else an error for the user. Blocks: run on a worker.
    zephro_lib::CommandOutcome install(const std::string& version);

    // Ends the event loop, leaving the executable to start in the restart request. False when
    // there is no executable to start. On the event loop's thread.
    bool requestRestart();

private:
    zephro_lib::CommandOutcome downloadVerifyInstall(const zephro_lib::updates::OfferedRelease&);

    const UpdateSettings settings_;
    zephro_lib::HttpGetter& http_;
    HostEvents& events_;
    std::mutex offeredLock_;
    std::optional<zephro_lib::updates::OfferedRelease> offered_;
    std::atomic<bool> installing_{false};
    RestartRequest& restart_;
};

}  // namespace zephro
