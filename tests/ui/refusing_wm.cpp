// A minimal X window manager for tests: it maps every window and grants every configure
// request, except that it refuses to move the one window named on its command line (its size
// may change). Like a window manager that keeps a window in place, it answers a refused move
// with a synthetic ConfigureNotify of the unchanged geometry. It prints "ready" once it owns
// the screen's redirection and runs until it is ended.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};

void confirmGeometry(xcb_connection_t *x, xcb_window_t window)
{
    std::unique_ptr<xcb_get_geometry_reply_t, FreeDeleter> geometry(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr));
    if (!geometry)
        return;
    xcb_configure_notify_event_t notify;
    std::memset(&notify, 0, sizeof notify);
    notify.response_type = XCB_CONFIGURE_NOTIFY;
    notify.event = window;
    notify.window = window;
    notify.x = geometry->x;
    notify.y = geometry->y;
    notify.width = geometry->width;
    notify.height = geometry->height;
    notify.border_width = geometry->border_width;
    xcb_send_event(x, false, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&notify));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: refusing_wm WINDOW-ID\n");
        return 2;
    }
    const xcb_window_t fixed = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    // Closed on every way out, the X server's end included (nothing left for the leak check).
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    xcb_connection_t *x = connection.get();
    if (xcb_connection_has_error(x))
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    std::unique_ptr<xcb_generic_error_t, FreeDeleter> error(xcb_request_check(
        x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &mask)));
    if (error) {
        std::fprintf(stderr, "refusing_wm: another window manager runs\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    while (xcb_generic_event_t *raw = xcb_wait_for_event(x)) {
        std::unique_ptr<xcb_generic_event_t, FreeDeleter> event(raw);
        switch (event->response_type & ~0x80) {
        case XCB_MAP_REQUEST:
            xcb_map_window(x, reinterpret_cast<xcb_map_request_event_t *>(raw)->window);
            break;
        case XCB_CONFIGURE_REQUEST: {
            const auto *request = reinterpret_cast<xcb_configure_request_event_t *>(raw);
            uint16_t wanted = request->value_mask;
            if (request->window == fixed)
                wanted &= ~(XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y);
            uint32_t values[7];
            int n = 0;
            if (wanted & XCB_CONFIG_WINDOW_X)
                values[n++] = uint32_t(int32_t(request->x));
            if (wanted & XCB_CONFIG_WINDOW_Y)
                values[n++] = uint32_t(int32_t(request->y));
            if (wanted & XCB_CONFIG_WINDOW_WIDTH)
                values[n++] = request->width;
            if (wanted & XCB_CONFIG_WINDOW_HEIGHT)
                values[n++] = request->height;
            if (wanted & XCB_CONFIG_WINDOW_BORDER_WIDTH)
                values[n++] = request->border_width;
            if (wanted & XCB_CONFIG_WINDOW_SIBLING)
                values[n++] = request->sibling;
            if (wanted & XCB_CONFIG_WINDOW_STACK_MODE)
                values[n++] = request->stack_mode;
            xcb_configure_window(x, request->window, wanted, values);
            if (wanted != request->value_mask)
                confirmGeometry(x, request->window);
            break;
        }
        default:
            break;
        }
        xcb_flush(x);
    }
    return 0;
}
