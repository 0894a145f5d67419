/*
 * Collects a window's present completions on a private X connection and converts them to reports
 * when the caller polls. start() obtains the connection and the opcode that take() filters by; a
 * lost connection puts the object back in its unstarted state.
 */
#include "present_feedback_x11.h"

#include "present_events_x11.h"

#include <xcb/present.h>
#include <xcb/xcb.h>

#include <cstdlib>

X11PresentFeedback::~X11PresentFeedback()
{
    close();
}

void X11PresentFeedback::close()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
}

bool X11PresentFeedback::start(std::uintptr_t nativeWindow)
{
    // A repeated start drops the former connection first, so it cannot leak.
    close();
    X11PresentEvents events;
    if (!openPresentEvents(static_cast<std::uint32_t>(nativeWindow), events))
        return false;
    m_connection = events.connection;
    m_presentOpcode = events.presentOpcode;
    return true;
}

void X11PresentFeedback::take(std::vector<PresentReport> &out)
{
    if (!m_connection)
        return;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The mask removes the top bit, which marks events sent by another client.
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
            auto *ge = reinterpret_cast<xcb_ge_generic_event_t *>(event);
            if (ge->extension == m_presentOpcode &&
                ge->event_type == XCB_PRESENT_EVENT_COMPLETE_NOTIFY) {
                auto *complete = reinterpret_cast<xcb_present_complete_notify_event_t *>(event);
                // Notify-MSC completions are the blank monitor's own requests, not presents.
                if (complete->kind == XCB_PRESENT_COMPLETE_KIND_PIXMAP) {
                    PresentReport report;
                    report.msc = complete->msc;
                    // UST counts microseconds: 16667 becomes 16667000 ns.
                    report.ustNs = static_cast<std::int64_t>(complete->ust) * 1000;
                    report.skipped = complete->mode == XCB_PRESENT_COMPLETE_MODE_SKIP;
                    out.push_back(report);
                }
            }
        }
        std::free(event);
    }
    // Tested after the loop, so events already queued are still reported.
    if (xcb_connection_has_error(m_connection))
        close();
}
