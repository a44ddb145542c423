// Test helper: acts on a top-level X11 window found by its title, as a window manager or a
// taskbar would.
//
//   zephro-x11-window close TITLE     asks the window to close (WM_DELETE_WINDOW)
//   zephro-x11-window minimise TITLE  asks the window manager to iconify it (WM_CHANGE_STATE)
//   zephro-x11-window restore TITLE   asks the window manager to activate it (_NET_ACTIVE_WINDOW)
//   zephro-x11-window state TITLE     prints "viewable", "unmapped" or "missing"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

// xcb replies are malloc'd, so std::free is the deleter.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// only_if_exists is 0, so a name not yet known to the server is created. A failed reply gives
// XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, std::string_view name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.data()), nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Offset and length are counted in 32-bit units, so at most 1024 bytes are read and longer titles
// come back cut off. A missing property or failed reply gives an empty string.
std::string textProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr),
        &std::free);
    if (!reply) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       xcb_get_property_value_length(reply.get()));
}

// Searches the whole tree: a reparenting window manager puts the window inside its frame.
std::optional<xcb_window_t> findWindow(xcb_connection_t* c, xcb_window_t parent,
                                       std::string_view title) {
    // All direct children are compared before any of them is searched, so a child's own title wins
    // over its descendants'. The parent itself is never compared, so the root cannot match.
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr),
                                       &std::free);
    if (!tree) return std::nullopt;
    const xcb_atom_t netWmName = atom(c, "_NET_WM_NAME");
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        // The title must equal _NET_WM_NAME or WM_NAME byte for byte.
        if (textProperty(c, children[i], netWmName) == title ||
            textProperty(c, children[i], XCB_ATOM_WM_NAME) == title) {
            return children[i];
        }
    }
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (const auto found = findWindow(c, children[i], title)) return found;
    }
    return std::nullopt;
}

// The checked request makes the server's error come back right away, so failure is known before
// the program exits.
bool sendMessage(xcb_connection_t* c, xcb_window_t destination, uint32_t mask,
                 const xcb_client_message_event_t& message) {
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(c, xcb_send_event_checked(c, 0, destination, mask,
                                                    reinterpret_cast<const char*>(&message))),
        &std::free);
    if (error) {
        std::cerr << "zephro-x11-window: the server refused the message (error "
                  << static_cast<int>(error->error_code) << ")\n";
    }
    return !error;
}

// Format 32 makes the receiver read the data as five 32-bit values. Zero-initialising leaves
// unused values at 0. window is the window the message is about, which need not be the one it is
// sent to.
xcb_client_message_event_t clientMessage(xcb_window_t window, xcb_atom_t type) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    return message;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Exactly two arguments are required. Any other count leaves command empty, which fails the
    // check below.
    const std::string_view command = argc == 3 ? argv[1] : "";
    if (command != "close" && command != "minimise" && command != "restore" && command != "state") {
        std::cerr << "usage: zephro-x11-window close|minimise|restore|state TITLE\n";
        return 2;
    }
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c)) {
        std::cerr << "zephro-x11-window: cannot open the display\n";
        return 2;
    }
    // The root window of the server's first screen.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The search runs before commands are told apart. "state" reports a missing window as an
    // answer, and the other commands treat it as an error.
    const auto window = findWindow(c, root, argv[2]);

    if (command == "state") {
        if (!window) {
            std::cout << "missing\n";
            return 0;
        }
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, *window), nullptr),
            &std::free);
        // Unviewable windows and a failed attributes reply are both printed as "unmapped".
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::cout << (viewable ? "viewable" : "unmapped") << '\n';
        return 0;
    }

    if (!window) {
        std::cerr << "zephro-x11-window: no window titled \"" << argv[2] << "\"\n";
        return 1;
    }
    // Requests for the window manager go to the root window (ICCCM 4.1.4, EWMH).
    constexpr uint32_t kToWindowManager =
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (command == "minimise") {
        auto message = clientMessage(*window, atom(c, "WM_CHANGE_STATE"));
        message.data.data32[0] = 3;  // IconicState
        return sendMessage(c, root, kToWindowManager, message) ? 0 : 1;
    }
    if (command == "restore") {
        auto message = clientMessage(*window, atom(c, "_NET_ACTIVE_WINDOW"));
        message.data.data32[0] = 2;  // the request comes from a pager or taskbar
        message.data.data32[1] = XCB_CURRENT_TIME;
        return sendMessage(c, root, kToWindowManager, message) ? 0 : 1;
    }
    // Closing goes to the window itself with an empty event mask, which delivers the message to
    // the client that made the window. data32[0] names the WM_DELETE_WINDOW protocol and data32[1]
    // the time.
    auto message = clientMessage(*window, atom(c, "WM_PROTOCOLS"));
    message.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // An exit status of 0 means only that the server accepted the message, not that the window has
    // closed.
    return sendMessage(c, *window, XCB_EVENT_MASK_NO_EVENT, message) ? 0 : 1;
}
