/*
 * Finds the name of the process that owns the active X11 window. It connects to DISPLAY, reads the
 * root window's _NET_ACTIVE_WINDOW, then that window's _NET_WM_PID, and turns the pid into a name
 * through /proc. Any failed step yields nothing rather than a guess. Each query opens and closes
 * its own connection, so no X state is kept between calls.
 */
#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <unistd.h>
#include <cstdlib>
#include <memory>

#include "platform/foreground_window_probe.h"
#include "platform/linux/proc_process_name.h"

namespace zephro::platform {

namespace {

// The library allocates XCB replies with malloc, so they are released with free.
template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const auto cookie =
        xcb_intern_atom(connection, /*only_if_exists=*/1,
                        static_cast<std::uint16_t>(std::string_view(name).size()), name);
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr),
                                            &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The first 32-bit value of a window property, or nothing.
std::optional<std::uint32_t> cardinalProperty(xcb_connection_t* connection, xcb_window_t window,
                                              xcb_atom_t property, xcb_atom_t type) {
    if (property == XCB_ATOM_NONE) return std::nullopt;
    // Asks for one 32-bit unit from offset 0, of the given type only, without deleting the
    // property.
    const auto cookie = xcb_get_property(connection, 0, window, property, type, 0, 1);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr),
                                             &std::free);
    // A missing property, a type mismatch, or a value not made of 32-bit units leaves less than 4
    // bytes or another format, and each is rejected here.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

// Asks the window manager (EWMH) which window is active and which process draws it.
class X11ForegroundWindowProbe final : public ForegroundWindowProbe {
public:
    std::optional<std::string> foregroundProcessName() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) return std::nullopt;

        int screenNumber = 0;
        std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
            xcb_connect(display, &screenNumber), &xcb_disconnect);
        if (xcb_connection_has_error(connection.get())) return std::nullopt;

        auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
        // Steps to that screen in the setup; a number past the last screen yields nothing.
        for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
        if (!screens.rem) return std::nullopt;

        const auto window =
            cardinalProperty(connection.get(), screens.data->root,
                             atom(connection.get(), "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
        // The property holds None when no window is active.
        if (!window || *window == XCB_WINDOW_NONE) return std::nullopt;
        const auto pid = cardinalProperty(connection.get(), *window,
                                          atom(connection.get(), "_NET_WM_PID"), XCB_ATOM_CARDINAL);
        // A pid of 0 names no process to look up.
        if (!pid || *pid == 0) return std::nullopt;

        // An empty name means /proc gave nothing for this pid, for instance because the process
        // has ended.
        std::string name = linux_backend::processName(static_cast<pid_t>(*pid));
        if (name.empty()) return std::nullopt;
        return name;
    }

    // Uses the same naming as the foreground query, so the two results are directly comparable.
    std::string ownProcessName() override { return linux_backend::processName(getpid()); }
};

}  // namespace

std::unique_ptr<ForegroundWindowProbe> makeForegroundWindowProbe() {
    return std::make_unique<X11ForegroundWindowProbe>();
}

}  // namespace zephro::platform
