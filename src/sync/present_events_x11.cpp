/*
 * Opens a separate X connection, checks that the server has Present and selects the window's
 * complete events on it. On success the caller owns the connection and must disconnect it.
 */
#include "present_events_x11.h"

#include <xcb/present.h>
#include <xcb/xcb.h>

#include <cstdlib>

bool openPresentEvents(std::uint32_t window, X11PresentEvents &out)
{
    out = {};
    if (window == 0)
        return false;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const auto fail = [connection] {
        xcb_disconnect(connection);
        return false;
    };
    // xcb_connect() returns an object even when it fails, and that object must still be
    // disconnected, so fail() is right here too.
    if (xcb_connection_has_error(connection))
        return fail();
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(connection, &xcb_present_id);
    if (!ext || !ext->present)
        return fail();
    xcb_present_query_version_reply_t *version = xcb_present_query_version_reply(
        connection, xcb_present_query_version(connection, 1, 0), nullptr);
    if (!version)
        return fail();
    std::free(version);
    const std::uint32_t eventId = xcb_generate_id(connection);
    const xcb_void_cookie_t cookie = xcb_present_select_input_checked(
        connection, eventId, window, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
    // Waits for the server's answer, so a bad window is found here instead of surfacing later
    // among the events.
    if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
        std::free(error);
        return fail();
    }
    out = {connection, ext->major_opcode, eventId};
    return true;
}
