// vennali-close-request WINDOW
// Asks an X window to close (WM_DELETE_WINDOW), as a window manager's close
// button does; the X server is the one DISPLAY names. For checks that drive
// the program from a shell, where no window manager runs (xdotool has no such
// command). Exits 0 when the request was sent.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    char *end = nullptr;
    const unsigned long window = argc == 2 ? std::strtoul(argv[1], &end, 0) : 0;
    if (argc != 2 || !end || *end || window == 0) {
        std::fprintf(stderr, "usage: vennali-close-request WINDOW\n");
        return 2;
    }
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "vennali-close-request: cannot connect to the X server\n");
        xcb_disconnect(connection);
        return 1;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window);
    message.type = atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_generic_error_t *failure
        = xcb_request_check(connection,
                            xcb_send_event_checked(connection, 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT,
                                                   reinterpret_cast<const char *>(&message)));
    const bool sent = failure == nullptr;
    std::free(failure);
    xcb_disconnect(connection);
    if (!sent)
        std::fprintf(stderr, "vennali-close-request: no window %lu\n", window);
    return sent ? 0 : 1;
}
