#pragma once

#include <cstdint>

struct xcb_connection_t;

// A connection of its own to the X server (DISPLAY) on which the Present extension's complete
// events of one window are selected. Complete events go to every client that selected them on
// the window, so they arrive here although another connection (the GL driver's) presents.
struct X11PresentEvents {
    xcb_connection_t *connection = nullptr;
    std::uint8_t presentOpcode = 0;
    std::uint32_t eventId = 0;
};

// False, with nothing left open, when there is no X server, no Present extension or no such
// window (most likely it is already gone).
bool openPresentEvents(std::uint32_t window, X11PresentEvents &out);
