#pragma once

#include <memory>
#include <optional>
#include <string>

namespace zephro::platform {

// Finds the process that owns the window the user is working in.
class ForegroundWindowProbe {
public:
    virtual ~ForegroundWindowProbe() = default;

    // The owning process's name, or nothing when there is no such window or it cannot be told.
    // Blocks: call it off the event loop.
    virtual std::optional<std::string> foregroundProcessName() = 0;

    // The name this process itself goes by, which never counts as a game.
    virtual std::string ownProcessName() = 0;
};

// This system's probe.
std::unique_ptr<ForegroundWindowProbe> makeForegroundWindowProbe();

}  // namespace zephro::platform
