/* A stand-in for a game: a window that claims the focus the way a window manager would
   record it (_NET_ACTIVE_WINDOW on the root, _NET_WM_PID on the window), then waits to be
   killed. Built and named like a game by the host's activity test. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (!display) return 1;
    Window root = DefaultRootWindow(display);
    Window window = XCreateSimpleWindow(display, root, 0, 0, 200, 100, 0, 0, 0);
    XMapWindow(display, window);
    long pid = (long)getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, (unsigned char*)&pid, 1);
    long active = (long)window;
    XChangeProperty(display, root, XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, (unsigned char*)&active, 1);
    XSync(display, False);
    for (;;) pause();
}
