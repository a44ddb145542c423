/*
 * Explains why no display can be used, or gives nothing when one can. An explicit non-X11 Qt
 * platform is accepted, a set DISPLAY is tested by connecting to it, and a set WAYLAND_DISPLAY
 * counts as usable.
 */
#include "platform/display.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace zephro::platform {

namespace {

bool isSet(const char* value) { return value != nullptr && *value != '\0'; }

bool canConnectToX11() {
    // With no name, xcb_connect reads DISPLAY; it returns a connection object even on failure, and
    // that object still has to be disconnected.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return connected;
}

}  // namespace

std::optional<std::string> displayProblem() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // The prefix test also accepts "xcb" followed by options.
    if (isSet(platform) && !std::string_view(platform).starts_with("xcb")) {
        return std::nullopt;  // offscreen, wayland or another backend chosen on purpose
    }
    const char* display = std::getenv("DISPLAY");
    const bool wayland = isSet(std::getenv("WAYLAND_DISPLAY"));
    if (isSet(display)) {
        // An X server that refuses the connection is not a problem when Wayland is also available.
        if (canConnectToX11() || wayland) return std::nullopt;
        return "cannot open the display \"" + std::string(display) + "\"";
    }
    if (wayland) return std::nullopt;
    return "no display: DISPLAY and WAYLAND_DISPLAY are unset; start Zephro from a desktop session";
}

}  // namespace zephro::platform
