// The X11 probe against a real X server (run under xvfb-run): this test plays the window
// manager, publishing the active window and the process behind it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "platform/foreground_window_probe.h"

namespace {

// Connects to the display named by DISPLAY and writes the two properties a window manager
// publishes: the active window on the root and the process id on a test window. The window is
// never mapped, since only its properties are read.
class FakeWindowManager {
public:
    FakeWindowManager() : connection_(xcb_connect(nullptr, nullptr), &xcb_disconnect) {
        xcb_connection_t* c = connection_.get();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        root_ = screen->root;
        window_ = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        activeWindow_ = atom("_NET_ACTIVE_WINDOW");
        wmPid_ = atom("_NET_WM_PID");
    }

    // xcb_connect returns a connection object even on failure, so the error flag, not null, tells
    // whether a server answered.
    bool connected() const { return !xcb_connection_has_error(connection_.get()); }
    void activate(xcb_window_t window) { set(root_, activeWindow_, XCB_ATOM_WINDOW, window); }
    void clearActive() { unset(root_, activeWindow_); }
    void setPid(pid_t pid) { set(window_, wmPid_, XCB_ATOM_CARDINAL, static_cast<uint32_t>(pid)); }
    void clearPid() { unset(window_, wmPid_); }
    xcb_window_t window() const { return window_; }

private:
    // With only_if_exists set to 0, the server creates the atom if no client has yet.
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            connection_.get(), xcb_intern_atom(connection_.get(), 0, strlen(name), name), nullptr);
        const xcb_atom_t value = reply->atom;
        std::free(reply);
        return value;
    }
    // Replaces the property with one 32-bit item holding value.
    void set(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t value) {
        xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, window, property, type, 32, 1,
                            &value);
        xcb_aux_sync();
    }
    void unset(xcb_window_t window, xcb_atom_t property) {
        xcb_delete_property(connection_.get(), window, property);
        xcb_aux_sync();
    }
    // Round trip so the server has applied the change before the probe asks.
    void xcb_aux_sync() {
        std::free(xcb_get_input_focus_reply(connection_.get(),
                                            xcb_get_input_focus(connection_.get()), nullptr));
    }

    // Disconnects when the fake is destroyed.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
    xcb_window_t root_ = 0;
    xcb_window_t window_ = 0;
    xcb_atom_t activeWindow_ = 0;
    xcb_atom_t wmPid_ = 0;
};

// Forks a child that becomes a 30-second sleep, giving a live pid whose process name differs from
// this test's. _exit is used if exec fails, so the child runs none of the parent's exit handlers.
pid_t startSleeper() {
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    usleep(50'000);  // let exec replace the forked image before /proc is read
    return pid;
}

TEST(X11ForegroundWindowProbe, NamesTheProcessBehindTheActiveWindow) {
    FakeWindowManager wm;
    ASSERT_TRUE(wm.connected()) << "run under xvfb-run";
    const auto probe = zephro::platform::makeForegroundWindowProbe();

    const pid_t sleeper = startSleeper();
    wm.setPid(sleeper);
    wm.activate(wm.window());
    EXPECT_EQ(probe->foregroundProcessName(), "sleep");

    // The window now points at this test binary, so the foreground name must equal the probe's own
    // name.
    wm.setPid(getpid());
    EXPECT_EQ(probe->foregroundProcessName(), probe->ownProcessName());
    EXPECT_EQ(probe->ownProcessName(), "zephro_x11_probe_tests");

    // The process behind the window has gone.
    kill(sleeper, SIGKILL);
    // Reaping the child removes its /proc entry, so the pid on the window names no process.
    waitpid(sleeper, nullptr, 0);
    wm.setPid(sleeper);
    EXPECT_EQ(probe->foregroundProcessName(), std::nullopt);

    // No pid property, no active window property, and an active window of none each answer
    // nothing.
    wm.clearPid();
    EXPECT_EQ(probe->foregroundProcessName(), std::nullopt);

    wm.setPid(getpid());
    wm.clearActive();
    EXPECT_EQ(probe->foregroundProcessName(), std::nullopt);

    wm.activate(XCB_WINDOW_NONE);
    EXPECT_EQ(probe->foregroundProcessName(), std::nullopt);
}

TEST(X11ForegroundWindowProbe, AnswersNothingWithoutADisplay) {
    // Both an unset DISPLAY and one naming a display with no server must give a probe that answers
    // nothing; the saved value is put back afterwards for later tests.
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    EXPECT_EQ(zephro::platform::makeForegroundWindowProbe()->foregroundProcessName(), std::nullopt);
    setenv("DISPLAY", ":9999", 1);  // no server there
    EXPECT_EQ(zephro::platform::makeForegroundWindowProbe()->foregroundProcessName(), std::nullopt);
    setenv("DISPLAY", display.c_str(), 1);
}

}  // namespace
