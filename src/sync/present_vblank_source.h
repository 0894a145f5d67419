#pragma once

#include "vblank_source.h"

#include <cstdint>

struct xcb_connection_t;

// Blanks of the X screen that shows the window, from the Present extension: one MSC notify per
// refresh, asked for on a connection of the monitor thread's own (Qt's connection belongs to the
// GUI thread). The MSC is the counter, so refreshes the thread slept through are still counted.
class PresentVblankSource : public VblankSource {
public:
    explicit PresentVblankSource(std::uint32_t window);
    ~PresentVblankSource() override;

    const char *name() const override { return "X11 Present"; }
    bool open() override;
    Wait waitForBlank() override;
    void close() override;
    void interrupt() override;

private:
    bool requestNotify();
    bool windowExists();
    // 1: the awaited notify arrived; 0: nothing yet; -1: the connection or the window is gone.
    int takeEvents(std::uint64_t *msc, std::int64_t *ustNs);

    std::uint32_t m_window;
    xcb_connection_t *m_connection = nullptr;
    std::uint8_t m_presentOpcode = 0;
    std::uint32_t m_eventId = 0;
    std::uint32_t m_serial = 0;
    bool m_notifyPending = false;
    bool m_haveMsc = false;
    std::uint64_t m_lastMsc = 0;
    int m_wakeFd = -1;
};
